#!/bin/sh
# Checks a manual against the binary it documents.
#   check_manuals.sh man HALTO doc/halto.1 LOCALES BUG_ADDRESS
#     the manual page lints clean with mandoc and groff, names the version that --version
#     prints, and lists the options and suffixes that --help names;
#   check_manuals.sh info HALTO toolrack.info LOCALES BUG_ADDRESS
#     the info manual has the node that --help points to, and it names the same options and
#     suffixes.
# Both must show the portable way to print a number for halto, and what POSIXLY_CORRECT does to
# a command line. Both must name the authors, the copyright, the licence and its page that
# --version prints, the home page and the translation page that --help prints, and the address
# for bug reports, BUG_ADDRESS (halto prints it nowhere; the build gives it), and no other
# address. The binary takes them from the top-level CMakeLists.txt and the info manual is built
# with them, but the manual page spells them out so that it reads as it is in the source tree:
# this is where a change made in one place alone shows. LOCALES is the folder of the test
# locales: the info manual is read in their C.UTF-8, whatever the caller's locale.
set -eu
# The manuals' texts are UTF-8 whatever the caller's locale, whose encoding may be another one
# (GB18030, EUC-JP): they are read byte by byte.
LC_ALL=C
export LC_ALL
kind=$1 halto=$2 manual=$3 locales=$4 bug_address=$5
status=0
fail() { echo "$*" >&2; status=1; }

help=$(env -i LC_ALL=C "$halto" --help)
options=$(printf '%s\n' "$help" | sed -n 's/^ *\(--[a-z-]*\).*/\1/p' | sort)
suffixes=$(printf '%s\n' "$help" | grep -o "'[a-z]' for" | cut -c2 | sort)
[ -n "$options" ] && [ -n "$suffixes" ] || fail "no options or suffixes read from --help"

node=$(printf '%s\n' "$help" | sed -n "s/.*info '(toolrack) \(.*\)'\$/\1/p")

# Who wrote halto, who holds it and where its pages are, as the binary prints them.
version_text=$(env -i LC_ALL=C "$halto" --version)
authors=$(printf '%s\n' "$version_text" | sed -n '/^Written by /,$p' | tr -s '\n ' '  ' |
  sed 's/ $//')
copyright=$(printf '%s\n' "$version_text" | sed -n 's/^Copyright (C) //p')
licence=$(printf '%s\n' "$version_text" | sed -n 's/^License \([^:]*\): <\([^>]*\)>.*/\1: \2/p')
home_page=$(printf '%s\n' "$help" | sed -n 's/.* online help: <\(.*\)>$/\1/p')
translation_page=$(printf '%s\n' "$help" | sed -n 's/^Report .* translation bugs to <\(.*\)>$/\1/p')
documentation_page=$(printf '%s\n' "$help" | sed -n 's/^Full documentation at: <\(.*\)>$/\1/p')
[ -n "$authors" ] && [ -n "$copyright" ] && [ -n "$licence" ] ||
  fail "no authors, copyright or licence read from --version"
[ -n "$home_page" ] && [ -n "$translation_page" ] && [ -n "$documentation_page" ] ||
  fail "no home page, translation page or documentation page read from --help"
[ -n "$bug_address" ] || fail "no bug address given"

case $kind in
  man)
    lint=$(mandoc -Tlint "$manual" 2>&1) || fail "mandoc -Tlint: $lint"
    [ -z "$lint" ] || fail "mandoc -Tlint: $lint"
    warnings=$(groff -man -ww -z "$manual" 2>&1) || fail "groff: $warnings"
    [ -z "$warnings" ] || fail "groff -ww: $warnings"
    # The page's footer names the package and the version, as --version's first line does.
    release=$(printf '%s\n' "$version_text" | sed -n '1s/^halto (\(.*\)) \(.*\)$/\1 \2/p')
    [ -n "$release" ] && sed -n 's/^\.TH HALTO 1 [0-9-]* "\([^"]*\)".*/\1/p' "$manual" |
      grep -qxF -- "$release" ||
      fail "the manual page is not dated for $release"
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
    # The page as a reader sees it, with its bold and underlining taken out.
    backspace=$(printf '\b')
    shown=$(env -i LC_ALL=C mandoc -Tascii "$manual" | sed "s/.$backspace//g") ||
      fail "mandoc could not render $manual"
    copyright_line="Copyright (C) $copyright."
    # Each sed script prints what the page gives for one fact.
    bug_address_at='s/.*Report bugs to \([^ ]*\).*/\1/p'
    translation_page_at='s/.*translation bugs at \([^ ]*\).*/\1/p'
    home_page_at='s/.*Online help: \([^ ]*\).*/\1/p'
    licence_at='s/.*License \([^ :]*\): \([^ ]*\).*/\1: \2/p'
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
    errors=$(mktemp)
    shown=$(env -i PATH="$PATH" LOCPATH="$locales" LC_ALL=C.UTF-8 \
      info --file="$manual" --node=Top --subnodes --output=- 2> "$errors") ||
      fail "info could not read the whole of $manual"
    [ ! -s "$errors" ] || fail "info: $(cat "$errors")"
    rm -f "$errors"
    # A value that makeinfo was not given shows as a note in its place.
    case $shown in *"{No value for "*)
      fail "the $kind manual was built without a value it uses: $(printf '%s\n' "$shown" |
        grep -o '{No value for [^}]*}' | sort -u | tr '\n' ' ')" ;;
    esac
    # info shows an address in angle brackets.
    shown=$(printf '%s\n' "$shown" | sed 's/<\([^<> ]*\)>/\1/g')
    copyright_line="Copyright © $copyright."
    bug_address_at='s/.*Report bugs to \([^ ]*\).*/\1/p'
    translation_page_at='s/.*a translation at \([^ ]*\).*/\1/p'
    home_page_at='s/.*Online help is at \([^ ]*\).*/\1/p'
    licence_at='s/.*terms of the \([^ ]*\) licence, \([^ ]*\).*/\1: \2/p'
    ;;
  *)
    echo "usage: $0 man|info HALTO MANUAL LOCALES BUG_ADDRESS" >&2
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

# The identity: the shown text as one line, the way a sentence reads across the filled lines.
shown=$(printf '%s\n' "$shown" | tr -s '\n ' '  ')
# Where a fact is set, for the messages.
origin="set in the top-level CMakeLists.txt"
[ "$kind" = man ] && by_hand=", which the manual page must follow by hand" || by_hand=""
if ! printf '%s\n' "$shown" | grep -qF -- "$authors"; then
  found=$(printf '%s\n' "$shown" | sed -n 's/.*\(Written by [^.]*\.\).*/\1/p')
  fail "the $kind manual's authors: '$found'; halto --version prints '$authors' ($origin$by_hand)"
fi
if ! printf '%s\n' "$shown" | grep -qF -- "$copyright_line"; then
  found=$(printf '%s\n' "$shown" | sed -n 's/.*\(Copyright [^ ]* [^.]*\.\).*/\1/p')
  fail "the $kind manual's copyright: '$found';" \
    "halto --version prints '$copyright_line' ($origin$by_hand)"
fi
# same FACT EXPECTED SOURCE SED: what the manual gives for FACT, read with the sed script SED, is
# EXPECTED, as SOURCE gives it.
given=""
same() {
  found=$(printf '%s\n' "$shown" | sed -n "$4" | sed 's/[.,]*$//')
  given="$given $found"
  if [ -z "$found" ]; then
    fail "the $kind manual does not give the $1; $3 '$2' ($origin$by_hand)"
  elif [ "$found" != "$2" ]; then
    fail "the $kind manual gives the $1 as '$found'; $3 '$2' ($origin$by_hand)"
  fi
}
same "bug address" "$bug_address" "halto prints it nowhere, the build gives" "$bug_address_at"
same "translation page" "$translation_page" "halto --help prints" "$translation_page_at"
same "home page" "$home_page" "halto --help prints" "$home_page_at"
origin="set in the licence notice of lib/program/settings.h.in"
same "licence and its page" "$licence" "halto --version prints" "$licence_at"
# Nor does the manual name an address of which halto knows nothing (the facts above that it
# gives wrong are told already).
known=" $bug_address $translation_page $home_page $documentation_page ${licence#*: }$given "
web='https\{0,1\}://[A-Za-z0-9._~%/?=&#+:-]*' mail='[A-Za-z0-9._%+-]\{1,\}@[A-Za-z0-9.-]\{1,\}'
for address in $(printf '%s\n' "$shown" | grep -o -e "$web" -e "$mail" |
    sed 's/[.,:]*$//'); do
  case $known in
    *" $address "*) ;;
    *) fail "the $kind manual names $address, which neither halto nor the build gives" ;;
  esac
done
exit $status
