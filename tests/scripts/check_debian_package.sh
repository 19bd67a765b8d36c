#!/bin/sh
# Checks the Debian package, built as Debian builds it, in one of two modes:
#   check_debian_package.sh SOURCE WORK VERSION HOMEPAGE BUILT_LOCALES LANG...
#   check_debian_package.sh --release SOURCE WORK
# The first (a test of the suite, any user) builds a copy of the files of SOURCE that git tracks,
# as a clone would have them with the changes of the work tree, without the package's tests
# (DEB_BUILD_OPTIONS=nocheck and the nocheck profile: they are the suite this check is part of).
# The second (root) builds a clean clone of SOURCE's last commit, the package's tests run at build
# time and passing; VERSION and HOMEPAGE are then the project's of that build's CMake tree, the
# catalogues are that tree's, one for each language of po/LINGUAS. Both build in WORK, in a folder
# whose path holds a space and a letter beyond ASCII, as a user's clone may, with
# `dpkg-buildpackage -us -uc` in a UTF-8 locale, as a user who names folders so works in. Then:
# - lintian on the .changes, pedantic tags included, reports nothing but the one deliberate tag
#   hardening-no-bindnow (immediate binding is not among Debian's default hardening);
# - the .deb holds exactly the binary, one catalogue per LANG (the ones built in BUILT_LOCALES,
#   message for message), the two manuals, README.md, copyright and changelog.gz, all owned by
#   root with Debian's modes; it depends on the C library alone and names HOMEPAGE;
# - the binary in it runs, is stripped, needs libc.so.6 alone, reads its catalogues from
#   /usr/share/locale, and its debugging symbols are in the -dbgsym package under its build ID;
# - the copyright file is in Debian's machine-readable form and holds the terms of LICENSE, the
#   changelog's newest entry is VERSION, the version of the package;
# - the source package holds every file of the copy and nothing else.
# The second mode then also runs, and needs what `tests/setup.sh package` installs:
# - `autopkgtest CHANGES -- null`: the suite against the installed package, which is removed
#   again afterwards unless it was installed before;
# - reprotest, which builds the package twice, varying what this machine can vary (build path,
#   time, time zone, locale, umask, home, CPU count, environment, and more), and finds the .deb
#   files the same, byte for byte. Those two builds leave the tests out: they ran in the first
#   build, and the bytes of the package do not depend on them.
# The second mode keeps WORK; the first removes it when all passed. Root may check a clone of
# another user's: git trusts that one repository for the copy alone (not through root's own
# settings), and in the second mode WORK, with whatever this script made on the way to it, goes
# to the owner of SOURCE at the end.
set -eu
release=no
if [ "${1-}" = --release ]; then release=yes; shift; fi
if [ $release = yes ] && [ $# -eq 2 ]; then :
elif [ $release = no ] && [ $# -ge 5 ]; then :
else
  echo "usage: $0 SOURCE WORK VERSION HOMEPAGE BUILT_LOCALES LANG..." >&2
  echo "       $0 --release SOURCE WORK" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
source=$(cd "$1" && pwd) work=$2
shift 2
status=0
fail() { echo "check_debian_package: $*" >&2; status=1; }

# The first folder of WORK's path that this script makes: from there on, all is its own.
made=$work
while [ ! -e "$(dirname "$made")" ]; do made=$(dirname "$made"); done
rm -rf "$work" && mkdir -p "$work/hält o/halto" && work=$(cd "$work" && pwd) && made=$(cd "$made" && pwd)
owner=$(stat -c %u:%g "$source")
if [ $release = yes ] && [ "$(id -u)" -eq 0 ] && [ "$owner" != 0:0 ]; then
  trap 'chown -R "$owner" "$made"' EXIT
fi
copy="$work/hält o/halto"
out="$work/hält o"
# git serves a repository only to its owner or to one told to trust it, and reads that for a
# clone from a global configuration alone: this check's own, which trusts SOURCE.
real_source=$(cd "$source" && pwd -P)
git config --file "$work/gitconfig" --add safe.directory "$real_source"
git config --file "$work/gitconfig" --add safe.directory "$real_source/.git"
tracked() { GIT_CONFIG_GLOBAL=$work/gitconfig git -C "$source" "$@"; }
# What git tracks, and nothing else that lies in the tree: not the build trees, nor what a user
# leaves there (an image root made for a container, say), which dpkg-source would take into the
# source package. A tree outside git (an unpacked source package) is copied but its build trees
# (a folder with a CMakeCache.txt, wherever it lies: the first mode runs inside one).
if [ $release = yes ]; then
  tracked clone --quiet --no-hardlinks "$source" "$copy"
  echo "check_debian_package: building $(git -C "$copy" log -1 --format='%h %s')"
elif [ "$(tracked rev-parse --is-inside-work-tree 2>/dev/null)" = true ]; then
  # A tracked file that the work tree has deleted is left out, as it would be committed.
  tracked ls-files -z | (cd "$source" && tar --null -T - --ignore-failed-read --warning=no-failed-read -cf -) |
    tar -C "$copy" -xf -
else
  tar -C "$source" --exclude=./build --exclude=./.git --exclude-tag-all=CMakeCache.txt -cf - . |
    tar -C "$copy" -xf -
fi
# What an earlier package build left in SOURCE goes, as it goes before the source package is made.
(cd "$copy" && debian/rules clean) > "$work/clean.log" 2>&1 || { cat "$work/clean.log" >&2; exit 1; }
# The source package leaves out what dpkg-source leaves out of every package: the files of the
# version control system, the clone's .git and .gitignore.
(cd "$copy" && find . -path ./.git -prune -o -type f ! -name .gitignore -print | sed 's|^\./||' |
  LC_ALL=C sort) > "$work/sources"

# Only what the build is given here decides what it makes: not the caller's compilers, flags,
# make options, build options or locale. The locale is C.UTF-8, which every Debian system has:
# makeinfo 7 writes a file under a path with a letter beyond ASCII only where the locale's
# character set has that letter, which the C locale's has not (makeinfo 6 writes it anywhere).
if [ $release = yes ]; then build_options= profile=; else build_options=nocheck profile=-Pnocheck; fi
(cd "$copy" && env -u CC -u CXX -u CFLAGS -u CXXFLAGS -u CPPFLAGS -u LDFLAGS -u MAKEFLAGS -u MFLAGS \
  -u MAKELEVEL -u DEB_BUILD_PROFILES -u DH_VERBOSE -u LANGUAGE LC_ALL=C.UTF-8 \
  DEB_BUILD_OPTIONS=$build_options dpkg-buildpackage -us -uc $profile -Jauto) > "$work/build.log" 2>&1 ||
  { tail -n 60 "$work/build.log" >&2; fail "dpkg-buildpackage failed (the whole log: $work/build.log)"; exit 1; }
if [ $release = yes ]; then
  # The suite ran at build time, and passed; what it is checked against is that build's.
  grep -E '^100% tests passed, 0 tests failed out of [1-9]' "$work/build.log" ||
    fail "dpkg-buildpackage did not run the tests"
  tree=$(dirname "$(echo "$copy"/obj-*/CMakeCache.txt)")
  cached() { sed -n "s/^$1:STATIC=//p" "$tree/CMakeCache.txt"; }
  set -- "$(cached CMAKE_PROJECT_VERSION)" "$(cached CMAKE_PROJECT_HOMEPAGE_URL)" "$tree/locale" \
    $(grep -v -e '^#' -e '^$' "$copy/po/LINGUAS")
fi
version=$1 homepage=$2 built_locales=$3
shift 3
languages=$*
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
deb=$out/halto_${version}_$arch.deb
dbgsym=$out/halto-dbgsym_${version}_$arch.deb
changes=$out/halto_${version}_$arch.changes
for file in "$deb" "$dbgsym" "$changes" "$out/halto_$version.dsc" "$out/halto_$version.tar.xz"; do
  [ -f "$file" ] || { ls -l "$out" >&2; fail "dpkg-buildpackage did not write $file"; exit 1; }
done

# Every tag shown, the informational and pedantic ones too: any but hardening-no-bindnow fails.
# A lintian that knows no policy as new as the package's Standards-Version (Debian 12's knows
# 4.6.2 at most) warns of that alone: the package follows a policy that this lintian cannot
# judge, and it is not asked about that tag. A lintian that knows the policy is.
standards=$(sed -n 's/^Standards-Version: *//p' "$copy/debian/control")
known=$(sed -n 's/^ *"version" *: *"\([0-9.]*\)".*/\1/p' \
  /usr/share/lintian/data/debian-policy/releases.json 2>/dev/null | sort -V | tail -n 1)
suppressed=
if [ -n "$known" ] && dpkg --compare-versions "$standards" gt "$known"; then
  suppressed="--suppress-tags newer-standards-version"
fi
# lintian misreads a path beyond ASCII (it looks for the files of the .changes under a garbled
# name): it is given one through a link, and so is autopkgtest.
ln -s "$out" "$work/out"
changes=$work/out/${changes##*/}
lintian --fail-on error,warning --display-info --pedantic $suppressed "$changes" \
  > "$work/lintian" 2> "$work/lintian.err" || fail "lintian fails the package"
sed 's/^/lintian: /' "$work/lintian" "$work/lintian.err" >&2
grep '^[EWIP]: ' "$work/lintian" | grep -v '^I: halto: hardening-no-bindnow ' >&2 &&
  fail "lintian reports more than the deliberate hardening-no-bindnow"

# The files, their owners and modes.
docs=/usr/share/doc/halto
{
  echo /usr/bin/halto
  for lang in $languages; do echo "/usr/share/locale/$lang/LC_MESSAGES/toolrack.mo"; done
  echo /usr/share/man/man1/halto.1.gz
  echo /usr/share/info/toolrack.info.gz
  echo "$docs/README.md.gz"
  echo "$docs/changelog.gz"
  echo "$docs/copyright"
} | LC_ALL=C sort > "$work/expected"
dpkg-deb -c "$deb" > "$work/listing"
awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' "$work/listing" | LC_ALL=C sort > "$work/packaged"
diff -u "$work/expected" "$work/packaged" >&2 || fail "the package does not hold the expected files"
awk '$2 != "root/root" { print "not owned by root: " $0; bad = 1 }
  $1 ~ /^d/ && $1 != "drwxr-xr-x" { print "directory mode: " $0; bad = 1 }
  $1 ~ /^-/ && $6 != "./usr/bin/halto" && $1 != "-rw-r--r--" { print "file mode: " $0; bad = 1 }
  $6 == "./usr/bin/halto" && $1 != "-rwxr-xr-x" { print "binary mode: " $0; bad = 1 }
  END { exit bad }' "$work/listing" >&2 || fail "the package's owners or modes are not Debian's"

# The control fields.
[ "$(dpkg-deb -f "$deb" Package)" = halto ] || fail "the package is not named halto"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
[ "$(dpkg-deb -f "$deb" Homepage)" = "$homepage" ] || fail "the package's home page is not $homepage"
dpkg-deb -f "$deb" Maintainer | grep -q '@[a-z.]*\.example>$' || fail "maintainer without an .example address"
depends=$(dpkg-deb -f "$deb" Depends)
[ -n "$depends" ] || fail "the package depends on nothing, not even the C library"
printf '%s\n' "$depends" | tr ',' '\n' | sed 's/^ *//' | grep -v '^libc6\( (>= [0-9.~]*)\)\?$' >&2 &&
  fail "the package depends on more than the C library: $depends"
[ -z "$(dpkg-deb -f "$deb" Pre-Depends Recommends)" ] || fail "the package pre-depends or recommends"

# The binary.
root=$work/root
dpkg-deb -x "$deb" "$root"
binary=$root/usr/bin/halto
env -i "$binary" --version > "$work/version" || fail "the packaged binary does not run"
[ "$(head -n 1 "$work/version")" = "halto (Orvane toolrack) $version" ] ||
  fail "the packaged binary's banner is not version $version: $(head -n 1 "$work/version")"
env -i "$binary" 0 0.01 || fail "the packaged binary does not wait"
if env -i "$binary" 5x 2> "$work/rejected"; then fail "the packaged binary accepts 5x"; fi
grep -qxF "$binary: invalid time interval '5x'" "$work/rejected" || fail "the packaged binary does not report 5x"
tr '\0' '\n' < "$binary" | grep -aqxF /usr/share/locale ||
  fail "the packaged binary does not read its catalogues from /usr/share/locale"
"$here/check_c_library.sh" "$binary" glibc dynamic || fail "the packaged binary needs more than the C library"
readelf -S --wide "$binary" | grep -E ' \.(symtab|debug_[a-z]+) ' >&2 && fail "the packaged binary is not stripped"
build_id=$(readelf -n "$binary" | sed -n 's/^ *Build ID: *//p')
[ -n "$build_id" ] || fail "the packaged binary has no build ID"
rest=${build_id#??}
dpkg-deb -c "$dbgsym" | grep -F "./usr/lib/debug/.build-id/${build_id%"$rest"}/$rest.debug" > /dev/null ||
  fail "the -dbgsym package has no symbols for build ID $build_id"

# The catalogues and the manuals. The package's catalogues carry no date later than the
# changelog's (debhelper clamps them, for reproducible builds): the messages are compared.
messages_of() {
  msgunfmt "$1" | grep -v -e '^"PO-Revision-Date: ' -e '^"POT-Creation-Date: '
}
for lang in $languages; do
  packaged=$root/usr/share/locale/$lang/LC_MESSAGES/toolrack.mo
  built=$built_locales/$lang/LC_MESSAGES/toolrack.mo
  [ -f "$packaged" ] && [ -f "$built" ] &&
    [ "$(messages_of "$packaged")" = "$(messages_of "$built")" ] ||
    fail "the packaged $lang catalogue does not hold the messages of $built"
done
gzip -dc "$root/usr/share/man/man1/halto.1.gz" | mandoc -Tlint || fail "the packaged manual page does not lint clean"
gzip -t "$root/usr/share/info/toolrack.info.gz" || fail "the packaged info manual is no gzip file"

# The copyright file and the changelog.
[ "$(gzip -dc "$root$docs/changelog.gz" | dpkg-parsechangelog -l - -S Version)" = "$version" ] ||
  fail "the changelog's newest entry is not version $version"
copyright=$root$docs/copyright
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
cmp -s "$copy/LICENSE" "$work/license" ||
  { diff -u "$copy/LICENSE" "$work/license" >&2; fail "the copyright file does not hold LICENSE's terms"; }

# The source package.
tar -tJf "$out/halto_$version.tar.xz" --quoting-style=literal | grep -v '/$' | sed 's|^[^/]*/||' |
  LC_ALL=C sort > "$work/archived"
diff -u "$work/sources" "$work/archived" >&2 || fail "the source package does not hold exactly the sources"

[ $release = yes ] || { [ $status -ne 0 ] || rm -rf "$work"; exit $status; }

was_installed=no
dpkg-query -W -f='${Status}' halto 2>/dev/null | grep -q 'install ok installed' && was_installed=yes
autopkgtest --output-dir "$work/autopkgtest" "$changes" -- null > "$work/autopkgtest.log" 2>&1 ||
  { tail -n 60 "$work/autopkgtest.log" >&2; fail "autopkgtest failed (the whole log: $work/autopkgtest.log)"; }
grep -E '^installed-command +(PASS|FAIL|SKIP)' "$work/autopkgtest.log" || true
[ "$was_installed" = yes ] || dpkg -r halto > /dev/null 2>&1 || fail "cannot remove the package autopkgtest installed"

cd "$copy"
git clean -qdxf
reprotest --verbose --min-cpus="$(nproc)" --store-dir="$work/reprotest" \
  --vary=+all,-fileordering,-user_group,-domain_host,-kernel \
  -c 'DEB_BUILD_OPTIONS=nocheck dpkg-buildpackage -us -uc -b -Pnocheck' . '../*.deb' -- null \
  > "$work/reprotest.log" 2>&1 ||
  { tail -n 60 "$work/reprotest.log" >&2; fail "reprotest finds the package not reproducible (the whole log: $work/reprotest.log)"; }
grep -E '^(Reproduction successful|No differences|[0-9a-f]{64} )' "$work/reprotest.log" || true

[ $status -ne 0 ] || echo "check_debian_package: the package builds, passes lintian and autopkgtest, and is reproducible"
exit $status
