#!/bin/sh
# Fails when po/toolrack.pot is out of date with the sources, when a source file with
# translatable texts is missing from po/POTFILES, or when a catalogue in po/LINGUAS lacks a
# translation, holds a fuzzy one, or translates a text the sources no longer have.
# Usage: check_catalogues.sh SOURCE_DIR BUILT_TEMPLATE WORK_DIR -- XGETTEXT [OPTION...]
set -eu
source_dir=$1 built_template=$2 work=$3
shift 4
po=$source_dir/po
status=0

rm -rf "$work" && mkdir -p "$work"

# The msgids with their flags and translator comments, in a stable order, without the header
# (which holds the creation date) and without source references.
entries() {
  msgcat --no-location --no-wrap --sort-output "$1" | sed '1,/^$/d'
}

entries "$built_template" > "$work/built"
entries "$po/toolrack.pot" > "$work/committed"
if ! diff -u "$work/committed" "$work/built" > "$work/template.diff"; then
  echo "po/toolrack.pot is out of date with the sources; run: cmake --build BUILD --target update-po" >&2
  cat "$work/template.diff" >&2
  status=1
fi

# Every source under lib/ and src/, whether listed or not.
(cd "$source_dir" && find lib src -name '*.cpp' -o -name '*.h' -o -name '*.h.in' | sort) \
  > "$work/sources"
(cd "$source_dir" && "$@" --output="$work/everything.pot" --files-from="$work/sources")
entries "$work/everything.pot" > "$work/everything"
if ! diff -u "$work/built" "$work/everything" > "$work/potfiles.diff"; then
  echo "po/POTFILES misses translatable texts of these sources:" >&2
  cat "$work/potfiles.diff" >&2
  status=1
fi

for lang in $(grep -v '^#' "$po/LINGUAS"); do
  catalogue=$po/$lang.po
  # msgcmp takes untranslated and fuzzy entries of its first file as missing.
  if ! msgcmp "$catalogue" "$po/toolrack.pot" 2> "$work/$lang.missing"; then
    echo "$lang.po lacks translations of the template (untranslated or fuzzy):" >&2
    cat "$work/$lang.missing" >&2
    status=1
  fi
  if ! msgcmp --use-untranslated "$po/toolrack.pot" "$catalogue" 2> "$work/$lang.stale"; then
    echo "$lang.po translates texts that are not in the template:" >&2
    cat "$work/$lang.stale" >&2
    status=1
  fi
  if [ -n "$(msgattrib --only-fuzzy --no-obsolete "$catalogue")" ]; then
    echo "$lang.po holds fuzzy entries" >&2
    status=1
  fi
done
[ $status -ne 0 ] || rm -rf "$work"
exit $status
