#!/bin/sh
# Two checks of po/, each its own test:
#   sources       fails when po/toolrack.pot is out of date with the sources, when a source file
#                 with translatable texts is missing from po/POTFILES, or when a catalogue in
#                 po/LINGUAS is not merged with the template (it lacks one of its texts, or
#                 translates one the template no longer has). Anyone who changes a text can
#                 make it pass: update-po does it all.
#   translations  fails when a catalogue leaves a text of the template untranslated or fuzzy,
#                 naming each such entry per language. Only a translator can make it pass;
#                 until then halto shows the English text, and every other test passes.
# Usage: check_catalogues.sh sources SOURCE_DIR BUILT_TEMPLATE WORK_DIR -- XGETTEXT [OPTION...]
#        check_catalogues.sh translations SOURCE_DIR WORK_DIR
set -eu
mode=$1 source_dir=$2
if [ "$mode" = sources ]; then
  built_template=$3 work=$4
  shift 5
else
  work=$3
fi
po=$source_dir/po
status=0

rm -rf "$work" && mkdir -p "$work"

# The msgids with their flags and translator comments, in a stable order, without the header
# (which holds the creation date) and without source references.
entries() {
  msgcat --no-location --no-wrap --sort-output "$1" | sed '1,/^$/d'
}

languages=$(grep -v '^#' "$po/LINGUAS")

case $mode in
sources)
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

  for lang in $languages; do
    catalogue=$po/$lang.po
    # With fuzzy and untranslated entries taken as present, msgcmp finds the texts of the
    # template that the catalogue has no entry for, and the other way round.
    if ! msgcmp --use-fuzzy --use-untranslated "$catalogue" "$po/toolrack.pot" \
        2> "$work/$lang.missing"; then
      echo "$lang.po lacks texts of the template; run: cmake --build BUILD --target update-po" >&2
      cat "$work/$lang.missing" >&2
      status=1
    fi
    if ! msgcmp --use-fuzzy --use-untranslated "$po/toolrack.pot" "$catalogue" \
        2> "$work/$lang.stale"; then
      echo "$lang.po translates texts that are not in the template; run: cmake --build BUILD --target update-po" >&2
      cat "$work/$lang.stale" >&2
      status=1
    fi
  done
  ;;
translations)
  for lang in $languages; do
    # Each live entry but the header whose translation is empty or marked fuzzy, as
    # "po/LANG.po:LINE: fuzzy|untranslated: MSGID", the msgid as the file writes it.
    awk -v file="po/$lang.po" '
      function text(quoted) { return substr(quoted, 2, length(quoted) - 2) }
      function flush() {
        if (id != "" && (fuzzy || str == ""))
          printf "%s:%d: %s: %s\n", file, line, fuzzy ? "fuzzy" : "untranslated", id
        id = ""; str = ""; fuzzy = 0; field = ""
      }
      /^$/ { flush(); next }
      /^#,/ { if ($0 ~ /[ ,]fuzzy(,|$)/) fuzzy = 1; next }
      /^#/ { next }
      /^msgid_plural / { field = ""; next }
      /^msgid / { line = NR; field = "id"; id = text(substr($0, 7)); next }
      /^msgstr/ { field = "str"; sub(/^msgstr(\[[0-9]+\])? /, ""); str = str text($0); next }
      /^"/ { if (field == "id") id = id text($0); else if (field == "str") str = str text($0) }
      END { flush() }
    ' "$po/$lang.po" > "$work/$lang.untranslated"
    if [ -s "$work/$lang.untranslated" ]; then
      echo "$lang.po leaves texts untranslated; halto shows them in English:" >&2
      cat "$work/$lang.untranslated" >&2
      status=1
    fi
  done
  ;;
*)
  echo "check_catalogues.sh: unknown mode $mode" >&2
  exit 2
  ;;
esac
[ $status -ne 0 ] || rm -rf "$work"
exit $status
