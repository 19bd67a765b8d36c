#!/bin/sh
# Checks a manual against the binary it documents.
#   check_manuals.sh man HALTO doc/halto.1 LOCALES
#     the manual page lints clean with mandoc and groff, names the version that --version
#     prints, and lists the options and suffixes that --help names;
#   check_manuals.sh info HALTO toolrack.info LOCALES
#     the info manual has the node that --help points to, and it names the same options and
#     suffixes.
# Both must show the portable way to print a number for halto, and what POSIXLY_CORRECT does to
# a command line. LOCALES is the folder of the
# test locales: the info manual is read in their C.UTF-8, whatever the caller's locale.
set -eu
kind=$1 halto=$2 manual=$3 locales=$4
status=0
fail() { echo "$*" >&2; status=1; }

help=$(env -i LC_ALL=C "$halto" --help)
options=$(printf '%s\n' "$help" | sed -n 's/^ *\(--[a-z-]*\).*/\1/p' | sort)
suffixes=$(printf '%s\n' "$help" | grep -o "'[a-z]' for" | cut -c2 | sort)
[ -n "$options" ] && [ -n "$suffixes" ] || fail "no options or suffixes read from --help"

node=$(printf '%s\n' "$help" | sed -n "s/.*info '(toolrack) \(.*\)'\$/\1/p")

case $kind in
  man)
    lint=$(mandoc -Tlint "$manual" 2>&1) || fail "mandoc -Tlint: $lint"
    [ -z "$lint" ] || fail "mandoc -Tlint: $lint"
    warnings=$(groff -man -ww -z "$manual" 2>&1) || fail "groff: $warnings"
    [ -z "$warnings" ] || fail "groff -ww: $warnings"
    version=$(env -i LC_ALL=C "$halto" --version | sed -n '1s/^halto (Orvane toolrack) //p')
    grep -q "^\.TH HALTO 1 [0-9-]* \"Orvane toolrack $version\"" "$manual" ||
      fail "the manual page is not dated for version $version"
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS 'EXIT STATUS' ENVIRONMENT EXAMPLES 'SEE ALSO'; do
      grep -qx "\.SH \"*$section\"*" "$manual" || fail "no section $section"
    done
    # Each item of the OPTIONS list is a .TP paragraph whose tag line names the option.
    listed=$(sed -n '/^\.SH OPTIONS/,/^\.SH /{/^\.TP/{n;p;}}' "$manual" |
      sed 's/\\-/-/g' | grep -o -- '--[a-z-]*' | sort)
    # The suffix list: .TP paragraphs tagged with one bold letter.
    letters=$(sed -n '/^\.SH DESCRIPTION/,/^\.SH /{/^\.TP/{n;p;}}' "$manual" |
      sed -n 's/^\.B \([a-z]\)$/\1/p' | sort)
    text=$(cat "$manual")
    ;;
  info)
    errors=$(mktemp)
    # info writes its quotation marks in the encoding of the locale: ‘’ in UTF-8 only.
    text=$(env -i PATH="$PATH" LOCPATH="$locales" LC_ALL=C.UTF-8 \
      info --file="$manual" --node="$node" --output=- 2> "$errors") ||
      fail "info could not read $manual"
    [ ! -s "$errors" ] || fail "info: $(cat "$errors")"
    rm -f "$errors"
    printf '%s\n' "$text" | head -n 1 | grep -qF "Node: $node," || fail "no node '$node' in $manual"
    # Table items render as a quoted term alone on its line.
    listed=$(printf '%s\n' "$text" | sed -n 's/^‘\(--[a-z-]*\)’$/\1/p' | sort)
    letters=$(printf '%s\n' "$text" | sed -n 's/^‘\([a-z]\)’$/\1/p' | sort)
    ;;
  *)
    echo "usage: $0 man|info HALTO MANUAL LOCALES" >&2
    exit 2
    ;;
esac

[ "$listed" = "$options" ] || fail "options in the $kind manual: $listed; in --help: $options"
[ "$letters" = "$suffixes" ] || fail "suffixes in the $kind manual: $letters; in --help: $suffixes"
printf '%s\n' "$text" | sed 's/\\(aq/'"'"'/g' | grep -qF "LC_NUMERIC=C printf '%f'" ||
  fail "the $kind manual does not show LC_NUMERIC=C printf"
printf '%s\n' "$text" | grep -qF '0,500000' || fail "the $kind manual does not warn of 0,500000"
# What POSIXLY_CORRECT does to a command line, shown with these three.
for example in 'halto 1 -0' 'halto 1 -- 2' 'halto 1 --help'; do
  printf '%s\n' "$text" | sed 's/\\-/-/g' | grep -qF -- "$example" ||
    fail "the $kind manual does not show $example under POSIXLY_CORRECT"
done
printf '%s\n' "$text" | grep -qF POSIXLY_CORRECT || fail "the $kind manual does not name POSIXLY_CORRECT"
exit $status
