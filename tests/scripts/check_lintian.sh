#!/bin/sh
# Checks the Debian package as Debian does.
#   check_lintian.sh SOURCE WORK
# The package as it is shipped: a release build of SOURCE in WORK, with the installed layout and
# the machine's default compilers (as the release preset builds it), packaged by cpack. lintian
# reports no error and no warning on it, nor any of Debian's default hardening that the binary
# lacks. Its copyright file is in Debian's machine-readable form and holds the terms of LICENSE;
# its changelog is one that dpkg reads, newest entry the package's version.
# CMAKE and CPACK name the tools when they are not the ones on PATH; TEST_LOCALES is the folder
# of the test locales, whose C.UTF-8 cpack runs in (its archive writer takes path names in the
# locale's encoding, and in the C locale refuses any byte beyond ASCII in the build tree's path).
set -eu
source=$1 work=$2
status=0
fail() { echo "$*" >&2; status=1; }
rm -rf "$work" && mkdir -p "$work"

build=$work/build
env -u CC -u CXX -u CFLAGS -u CXXFLAGS -u LDFLAGS "${CMAKE:-cmake}" -S "$source" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF > "$work/configure.log" 2>&1 &&
  "${CMAKE:-cmake}" --build "$build" > "$work/build.log" 2>&1 &&
  LOCPATH=$TEST_LOCALES LC_ALL=C.UTF-8 \
    "${CPACK:-cpack}" -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" > "$work/cpack.log" 2>&1 ||
  { cat "$work"/*.log >&2; exit 1; }
set -- "$work"/package/*.deb
[ $# -eq 1 ] && [ -f "$1" ] || { echo "cpack made no single .deb: $*" >&2; exit 1; }
deb=$1

# Every tag shown, the informational ones too; errors and warnings fail.
lintian --fail-on error,warning --display-info "$deb" > "$work/lintian" 2> "$work/lintian.err" ||
  fail "lintian fails the package"
sed 's/^/lintian: /' "$work/lintian" "$work/lintian.err" >&2
grep '^[EW]: ' "$work/lintian" >&2 && fail "lintian reports errors or warnings"
# The hardening of Debian's default flags; immediate binding is not among them.
grep ' hardening-' "$work/lintian" | grep -v ' hardening-no-bindnow ' >&2 &&
  fail "the binary lacks hardening"

dpkg-deb -x "$deb" "$work/root"
docs=$work/root/usr/share/doc/halto
version=$(dpkg-deb -f "$deb" Version)
[ -f "$docs/changelog.gz" ] || fail "no changelog.gz in the package"
[ "$(gzip -dc "$docs/changelog.gz" | dpkg-parsechangelog -l - -S Version)" = "$version" ] ||
  fail "the changelog's newest entry is not version $version"

copyright=$docs/copyright
[ -f "$copyright" ] || { fail "no copyright file in the package"; exit 1; }
[ "$(head -n 1 "$copyright")" = \
  'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ] ||
  fail "the copyright file does not name Debian's machine-readable format"
# Paragraphs of fields: a field line starts with its name and a colon, a continuation line with
# white space, and an empty line ends a paragraph.
awk '!/^$/ && !/^[A-Za-z][A-Za-z-]*:/ && !/^[ \t]/ { print FILENAME ":" NR ": not a field: " $0; bad = 1 }
  END { exit bad }' "$copyright" >&2 || fail "the copyright file is not paragraphs of fields"
# The paragraph for every file gives the holders and the terms; LICENSE written back from them
# is LICENSE.
awk -v out="$work/license" '
  /^$/ { files = 0; terms = 0; next }
  /^Files: \*$/ { files = 1; next }
  files && /^Copyright: / { sub(/^Copyright: /, ""); printf "MIT License\n\nCopyright (c) %s\n\n", $0 > out; next }
  files && /^License: Expat$/ { terms = 1; next }
  terms && /^ \.$/ { print "" > out; next }
  terms && /^ / { print substr($0, 2) > out; next }
  { terms = 0 }' "$copyright"
cmp -s "$source/LICENSE" "$work/license" ||
  { diff -u "$source/LICENSE" "$work/license" >&2; fail "the copyright file does not hold LICENSE's terms"; }

[ $status -ne 0 ] || rm -rf "$work"
exit $status
