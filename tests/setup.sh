#!/bin/sh
# Installs from Debian what a build and its tests need and the machine does not have yet, after
# saying which packages and why: as root directly, otherwise through sudo.
# Usage: tests/setup.sh [--check] [BUILD...]
#   BUILD: dev (the default), clang, sanitize, fuzz, memcheck, bench, musl (the musl and static
#   presets), package, fresh-machine (tests/fresh_machine.sh);
#   `tests/setup.sh && cmake --workflow --preset dev` is the README's test command.
# What dev needs is the Debian package's Build-Depends (debian/control, where a comment before
# each package says what it is for), installed with `apt-get build-dep`, which adds
# build-essential. The other builds are CI's and a developer's extras, listed here.
# --check names what is missing and installs nothing.
# Exits 0 when everything is there, 1 when something could not be installed (or, with --check,
# is missing).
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
fresh-machine debootstrap   makes the new Debian root folders that tests/fresh_machine.sh tries
'

check=no
if [ "${1:-}" = --check ]; then check=yes; shift; fi
builds=${*:-dev}
for build in $builds; do
  case $build in
    dev | clang | sanitize | fuzz | memcheck | bench | musl | package | fresh-machine) ;;
    *) echo "usage: $0 [--check] [dev|clang|sanitize|fuzz|memcheck|bench|musl|package|fresh-machine]..." >&2; exit 2 ;;
  esac
done

# Build-Depends as lines of ENTRY<tab>WHAT-FOR, after build-essential, which apt-get build-dep
# adds; ENTRY as written, with its alternatives, versions and restrictions. Every entry counts,
# the <!nocheck> ones too: dev runs the tests.
build_depends() {
  printf 'build-essential\tthe C and C++ compilers, make and dpkg-dev, which every Debian build has\n'
  awk '
    function entries(line,   n, i, entry) {
      n = split(line, list, ",")
      for (i = 1; i <= n; i++) {
        entry = list[i]
        sub(/^[ \t]+/, "", entry)
        sub(/[ \t]+$/, "", entry)
        if (entry != "") print entry "\t" why
      }
    }
    /^Build-Depends:/ { field = 1; sub(/^Build-Depends:[ \t]*/, ""); entries($0); next }
    field && /^#/ { why = $0; sub(/^#[ \t]*/, "", why); next }
    field && /^[ \t]/ { entries($0); next }
    field { exit }' debian/control
}

# What this machine has for a build of its own architecture, as lines of NAME VERSION: each
# installed package of this architecture, of all, or of Multi-Arch foreign, and each name such a
# package provides (VERSION "-" where it provides no version). The state of dpkg's database
# decides, not a message of one of its tools, whose wording changes from release to release.
available() {
  command -v dpkg-query > /dev/null 2>&1 || return 0
  dpkg-query -W -f='${Status}\t${Package}\t${Architecture}\t${Multi-Arch}\t${Version}\t${Provides}\n' \
    2>/dev/null | awk -F '\t' -v native="$(dpkg --print-architecture)" '
    $1 !~ / installed$/ { next }
    $3 != native && $3 != "all" && $4 != "foreign" { next }
    {
      print $2, $5
      n = split($6, provided, ",")
      for (i = 1; i <= n; i++) {
        entry = provided[i]
        sub(/^[ \t]+/, "", entry)
        name = entry
        sub(/[ \t(:].*/, "", name)
        version = "-"
        if (match(entry, /\(= *[^)]*\)/)) {
          version = substr(entry, RSTART + 1, RLENGTH - 2)
          sub(/^= */, "", version)
          sub(/ *$/, "", version)
        }
        if (name != "") print name, version
      }
    }'
}
have=$(available)

# Whether ENTRY holds: one of its alternatives is there, in a version that its relation allows.
# A restriction to build profiles or architectures does not matter here, and neither does an
# architecture qualifier (:any, :native).
satisfied() {  # ENTRY
  printf '%s\n' "$1" | tr '|' '\n' |
    sed 's/<[^>]*>//g; s/\[[^]]*\]//g; s/^\( *[^ :(]*\):[a-z]*/\1/; s/( *\([<>=]*\) */ \1 /; s/)/ /' |
    { while read -r name relation version; do
        for found in $(printf '%s\n' "$have" | awk -v name="$name" '$1 == name { print $2 }'); do
          [ -n "$relation" ] || exit 0
          [ "$found" != - ] && dpkg --compare-versions "$found" "$relation" "$version" && exit 0
        done
      done
      exit 1; }
}

# The entries of build_depends that do not hold, as lines of PACKAGE WHAT-FOR, PACKAGE the
# first of their alternatives.
unmet_build_depends() {
  build_depends | while IFS="$(printf '\t')" read -r entry why; do
    satisfied "$entry" || printf '%s %s\n' "${entry%%[ :(<[|]*}" "$why"
  done
}

build_deps=$(unmet_build_depends | awk '!seen[$1]++')
extra=$(printf '%s\n' "$extras" | awk -v builds="$builds" '
  BEGIN { n = split(builds, b, " "); for (i = 1; i <= n; i++) want[b[i]] = 1 }
  NF && want[$1] && !seen[$2]++ { $1 = ""; sub(/^ /, ""); print }' |
  while read -r package why; do
    satisfied "$package" || printf '%s %s\n' "$package" "$why"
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
[ "$check" = no ] || exit 1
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
  install='-y --no-install-recommends'
  command="apt-get update${build_deps:+ && apt-get build-dep $install ./}${extra_names:+ && apt-get install $install $extra_names}"
  echo "setup: cannot install $names; as root, in $(pwd), run: $command" >&2
  exit 1
fi
echo "setup: installed $names"
