#!/bin/sh
# Compiles the locales the tests run in into one folder, for use through LOCPATH.
# Usage: make_locales.sh DIR. A locale already in DIR is kept, so the folder works as a cache.
set -eu
dir=$1
mkdir -p "$dir"
for entry in C:UTF-8:C.UTF-8 de_DE:UTF-8:de_DE.UTF-8 en_US:UTF-8:en_US.UTF-8 \
            fr_FR:UTF-8:fr_FR.UTF-8 es_ES:UTF-8:es_ES.UTF-8 it_IT:UTF-8:it_IT.UTF-8 \
            pt_BR:UTF-8:pt_BR.UTF-8 pl_PL:UTF-8:pl_PL.UTF-8 ja_JP:UTF-8:ja_JP.UTF-8 \
            zh_CN:UTF-8:zh_CN.UTF-8 zh_CN:GB18030:zh_CN.GB18030 ja_JP:EUC-JP:ja_JP.EUC-JP \
            en_US:ISO-8859-1:en_US.ISO-8859-1 zh_TW:BIG5:zh_TW.BIG5; do
  IFS=: read -r input charmap name <<LINE
$entry
LINE
  [ -f "$dir/$name/LC_CTYPE" ] && continue
  # -c writes the locale despite warnings, and then exits 1; the file check below decides.
  localedef -c -i "$input" -f "$charmap" "$dir/$name" 2>/dev/null || true
  if [ ! -f "$dir/$name/LC_CTYPE" ]; then
    echo "make_locales: could not compile $name" >&2
    exit 1
  fi
done
