#!/bin/sh
# Compiles the locales the tests run in into one folder, for use through LOCPATH.
# Usage: make_locales.sh DIR [little-endian|big-endian]. The locales are written in the byte
# order named (by default the build machine's), which the target's C library reads them in.
# A locale already in DIR is kept, so the folder works as a cache; DIR/byte-order records the
# order, and a folder made in the other one is refused.
set -eu
dir=$1
# The first byte of the number 1 as a two-byte word of this machine.
case $(printf '\001\000' | od -An -tu2 | tr -d ' ') in
  1) machine=little-endian ;;
  *) machine=big-endian ;;
esac
order=${2:-$machine}
case $order in
  little-endian | big-endian) ;;
  *) echo "make_locales: no byte order $order" >&2; exit 2 ;;
esac
mkdir -p "$dir"
if [ -f "$dir/byte-order" ]; then
  made=$(cat "$dir/byte-order")
elif [ -n "$(find "$dir" -name LC_CTYPE)" ]; then
  made=$machine  # a cache from before the order was recorded
else
  made=$order
fi
if [ "$made" != "$order" ]; then
  echo "make_locales: $dir holds $made locales, not $order ones" >&2
  exit 1
fi
echo "$order" > "$dir/byte-order"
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
  localedef -c --"$order" -i "$input" -f "$charmap" "$dir/$name" 2>/dev/null || true
  if [ ! -f "$dir/$name/LC_CTYPE" ]; then
    echo "make_locales: could not compile $name" >&2
    exit 1
  fi
done
