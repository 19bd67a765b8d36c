#!/bin/sh
# Installs from Debian what a build and its tests need and the machine does not have yet, after
# saying which packages and why: as root directly, otherwise through sudo.
# Usage: tests/setup.sh [BUILD...]   BUILD: dev (the default), clang, sanitize, fuzz, memcheck,
#   bench; `tests/setup.sh && cmake --workflow --preset dev` is the README's test command.
# Exits 0 when everything is there, 1 when something could not be installed.
set -eu

# One need a line: BUILD PACKAGE WHAT-FOR.
needs='
dev cmake            configures and builds (3.25 or later)
dev ninja-build      runs the build
dev g++              compiles the command and the tests
dev gettext          compiles the message catalogues (msgfmt) and checks them (xgettext)
dev libgtest-dev     GoogleTest, the framework of the unit and command tests
dev texinfo          makeinfo, which builds the info manual
dev info             the info reader, which the manual and install tests read it with
dev mandoc           lints the manual page (mandoc -Tlint)
dev groff-base       groff, which checks the manual page too
dev locales          the locale sources that the tests compile their locales from (localedef)
dev dash             the POSIX shell that judges shell quoting, beside bash
dev binutils         readelf, which checks what the shipped binary links
dev dpkg-dev         dpkg-shlibdeps and dpkg-deb, for the Debian package and its test
dev lintian          checks the Debian package as Debian does
dev strace           shows which files a quiet start opens
clang clang          the clang++ build
sanitize clang       compiles with AddressSanitizer and UndefinedBehaviorSanitizer
sanitize libclang-rt-dev   the run-time libraries of the sanitizers
fuzz clang           compiles the fuzz targets
fuzz libclang-rt-dev libFuzzer
memcheck valgrind    runs every test under memcheck
bench valgrind       counts instructions (callgrind)
bench libbenchmark-dev   Google Benchmark, for the quoting engine figures
bench python3        runs the benchmarks and reports them (bench/measure.py, bench/report.py)
'

builds=${*:-dev}
for build in $builds; do
  case $build in
    dev | clang | sanitize | fuzz | memcheck | bench) ;;
    *) echo "usage: $0 [dev|clang|sanitize|fuzz|memcheck|bench]..." >&2; exit 2 ;;
  esac
done
# Every build runs the tests of dev too.
wanted=$(printf '%s\n' "$needs" | awk -v builds="dev $builds" '
  BEGIN { n = split(builds, b, " "); for (i = 1; i <= n; i++) want[b[i]] = 1 }
  NF && want[$1] && !seen[$2]++ { print }')

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}
missing=$(printf '%s\n' "$wanted" | while read -r build package why; do
  installed "$package" || printf '%s %s\n' "$package" "$why"
done)
if [ -z "$missing" ]; then
  echo "setup: every package that $builds needs is installed"
  exit 0
fi
names=$(printf '%s\n' "$missing" | awk '{ printf "%s%s", sep, $1; sep = " " }')

echo "setup: $builds needs these Debian packages, which this machine lacks:"
printf '%s\n' "$missing" | awk '{ package = $1; $1 = ""; printf "  %-18s%s\n", package, $0 }'
if [ "$(id -u)" -eq 0 ]; then
  as_root=
elif command -v sudo >/dev/null 2>&1; then
  as_root=sudo
else
  as_root=none
fi
[ "$as_root" = none ] || echo "setup: installing them: ${as_root:+sudo }apt-get update, then apt-get install"
# shellcheck disable=SC2086 # $as_root is empty or one word; $names is a list of words.
if [ "$as_root" = none ] ||
   ! $as_root apt-get update ||
   ! $as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $names
then
  echo "setup: cannot install $names; as root, run: apt-get update && apt-get install $names" >&2
  exit 1
fi
echo "setup: installed $names"
