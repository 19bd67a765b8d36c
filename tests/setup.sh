#!/bin/sh
# Installs from Debian what a build and its tests need and the machine does not have yet, after
# saying which packages and why: as root directly, otherwise through sudo.
# Usage: tests/setup.sh [BUILD...]   BUILD: dev (the default), clang, sanitize, fuzz, memcheck,
#   bench, musl (the musl and static presets), package; `tests/setup.sh && cmake --workflow --preset dev` is the README's test
#   command.
# What dev needs is the Debian package's Build-Depends (debian/control, where a comment before
# each package says what it is for), installed with `apt-get build-dep`, which adds
# build-essential. The other builds are CI's and a developer's extras, listed here.
# Exits 0 when everything is there, 1 when something could not be installed.
set -eu
cd "$(dirname "$0")/.."

# One need a line: BUILD PACKAGE WHAT-FOR.
extras='
clang clang          the clang++ build
sanitize clang       compiles with AddressSanitizer and UndefinedBehaviorSanitizer
sanitize libclang-rt-dev   the run-time libraries of the sanitizers
fuzz clang           compiles the fuzz targets
fuzz libclang-rt-dev libFuzzer
memcheck valgrind    runs every test under memcheck
bench valgrind       counts instructions (callgrind)
bench libbenchmark-dev   Google Benchmark, for the quoting engine figures
bench python3        runs the benchmarks and reports them (bench/measure.py, bench/report.py)
package reprotest    builds the Debian package twice, varying the build, and compares
package faketime     the build time that reprotest varies
package diffoscope-minimal   shows where two builds differ
package autopkgtest  runs the package tests against the installed package
musl musl-tools      the musl and static builds: the musl C library and the specs file for gcc
'

builds=${*:-dev}
for build in $builds; do
  case $build in
    dev | clang | sanitize | fuzz | memcheck | bench | musl | package) ;;
    *) echo "usage: $0 [dev|clang|sanitize|fuzz|memcheck|bench|musl|package]..." >&2; exit 2 ;;
  esac
done

# Build-Depends as lines of PACKAGE WHAT-FOR, after build-essential, which apt-get build-dep
# adds. Every entry counts, the <!nocheck> ones too: dev runs the tests.
build_depends() {
  echo "build-essential the C and C++ compilers, make and dpkg-dev, which every Debian build has"
  awk '
    function entries(line,   n, i, entry) {
      n = split(line, list, ",")
      for (i = 1; i <= n; i++) {
        entry = list[i]
        sub(/^[ \t]+/, "", entry)
        sub(/[ \t(<\[|:].*/, "", entry)  # the name alone, of alternatives the first
        if (entry != "") print entry, why
      }
    }
    /^Build-Depends:/ { field = 1; sub(/^Build-Depends:[ \t]*/, ""); entries($0); next }
    field && /^#/ { why = $0; sub(/^#[ \t]*/, "", why); next }
    field && /^[ \t]/ { entries($0); next }
    field { exit }' debian/control
}

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

# The packages of build_depends that are missing, one a line. dpkg-checkbuilddeps (of dpkg-dev,
# which build-essential brings) judges versions and virtual packages; without it, a package
# counts as missing unless it is installed under its own name.
unmet_build_depends() {
  installed build-essential || echo build-essential
  if command -v dpkg-checkbuilddeps >/dev/null 2>&1; then
    dpkg-checkbuilddeps 2>&1 >/dev/null | sed -n 's/^.*Unmet build dependencies: //p' |
      sed 's/ *([^)]*)//g; s/ *<[^>]*>//g; s/ *\[[^]]*\]//g; s/ | [^ ]*//g; s/:[a-z]*//g' |
      tr ' ' '\n' | grep . || true
  else
    build_depends | while read -r package why; do installed "$package" || echo "$package"; done
  fi
}

unmet=$(unmet_build_depends)
build_deps=$(build_depends | awk -v unmet="$unmet" '
  BEGIN { n = split(unmet, u, "\n"); for (i = 1; i <= n; i++) want[u[i]] = 1 }
  want[$1] && !seen[$1]++ { print }')
extra=$(printf '%s\n' "$extras" | awk -v builds="$builds" '
  BEGIN { n = split(builds, b, " "); for (i = 1; i <= n; i++) want[b[i]] = 1 }
  NF && want[$1] && !seen[$2]++ { $1 = ""; sub(/^ /, ""); print }' |
  while read -r package why; do
    installed "$package" || printf '%s %s\n' "$package" "$why"
  done)
missing=$(printf '%s\n%s\n' "$build_deps" "$extra" | grep . || true)
if [ -z "$missing" ]; then
  echo "setup: every package that $builds needs is installed"
  exit 0
fi
names=$(printf '%s\n' "$missing" | awk '{ printf "%s%s", sep, $1; sep = " " }')
extra_names=$(printf '%s\n' "$extra" | awk '{ printf "%s%s", sep, $1; sep = " " }')

echo "setup: $builds needs these Debian packages, which this machine lacks:"
printf '%s\n' "$missing" | awk '{ package = $1; $1 = ""; printf "  %-18s%s\n", package, $0 }'
if [ "$(id -u)" -eq 0 ]; then
  as_root=
elif command -v sudo >/dev/null 2>&1; then
  as_root=sudo
else
  as_root=none
fi
steps="apt-get update${build_deps:+, apt-get build-dep ./}${extra_names:+, apt-get install}"
[ "$as_root" = none ] || echo "setup: installing them: ${as_root:+sudo }$steps"
# shellcheck disable=SC2086 # $as_root is empty or one word; $extra_names is a list of words.
if [ "$as_root" = none ] ||
   ! $as_root apt-get update ||
   { [ -n "$build_deps" ] &&
     ! $as_root env DEBIAN_FRONTEND=noninteractive apt-get build-dep -y --no-install-recommends ./; } ||
   { [ -n "$extra_names" ] &&
     ! $as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $extra_names; }
then
  command="apt-get update${build_deps:+ && apt-get build-dep ./}${extra_names:+ && apt-get install $extra_names}"
  echo "setup: cannot install $names; as root, in $(pwd), run: $command" >&2
  exit 1
fi
echo "setup: installed $names"
