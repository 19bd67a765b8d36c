#!/bin/sh
# What tests/setup.sh finds missing, judged against a dpkg database of its own, made here:
#   check_setup.sh SETUP WORK
# SETUP is copied into a tree of WORK beside a debian/control whose Build-Depends hold one case
# an entry, and run with --check (it installs nothing) and DPKG_ADMINDIR naming the database,
# which real dpkg-query and dpkg read. The packages it names must be the entries that do not
# hold, each by the first of its alternatives, and no other. Exits 77 (skipped) without dpkg.
set -eu
setup=$1 work=$2
if ! command -v dpkg-query > /dev/null 2>&1 || ! command -v dpkg > /dev/null 2>&1; then
  echo "check_setup: skipped: no dpkg-query and dpkg on this machine"
  exit 77
fi
native=$(dpkg --print-architecture)
foreign=s390x
[ "$native" != s390x ] || foreign=amd64

rm -rf "$work" && mkdir -p "$work/tree/tests" "$work/tree/debian" "$work/admin/info" "$work/admin/updates"
cp "$setup" "$work/tree/tests/setup.sh"
: > "$work/admin/available"

# The database: each stanza a package as dpkg records it.
package() {  # NAME ARCHITECTURE VERSION [STATUS [MULTI-ARCH [PROVIDES]]]
  printf 'Package: %s\nStatus: %s\nArchitecture: %s\n' "$1" "${4:-install ok installed}" "$2"
  [ -z "${5:-}" ] || printf 'Multi-Arch: %s\n' "$5"
  printf 'Version: %s\n' "$3"
  [ -z "${6:-}" ] || printf 'Provides: %s\n' "$6"
  printf 'Description: a package of this check\n\n'
}
{
  package build-essential "$native" 12.12
  package tool-new "$native" 3.31.6-2
  package tool-old "$native" 3.24.1-1
  package helper all 13.24.2 '' '' 'helper-compat (= 12), helper-compat (= 13), helper-sequence'
  package half-set-up "$native" 1.0 'install ok half-configured'
  package removed "$native" 1.0 'deinstall ok config-files'
  package library-other "$foreign" 1.0 '' same
  package tool-other "$foreign" 1.0 '' foreign
} > "$work/admin/status"

# The cases: an entry, and whether it holds (met) or setup.sh must name it (PACKAGE).
cases='
met     tool-new
met     tool-new (>= 3.25)
met     tool-new (>=3.25)
tool-old tool-old (>=3.25)
met     tool-new (= 3.31.6-2)
met     tool-new (<< 3.31.7)
tool-new tool-new (<< 3.31.6-2)
tool-new tool-new (>= 1:3.0)
tool-old tool-old (>= 3.25)
met     tool-old (>> 3.24)
met     helper-compat (= 13)
helper-compat helper-compat (= 14)
met     helper-sequence
helper-sequence helper-sequence (>= 1)
met     helper (>= 13)
half-set-up half-set-up
removed removed
library-other library-other
met     tool-other
met     tool-other:any
met     absent | tool-new (>= 3)
absent  absent | tool-old (>= 3.25)
met     tool-old (>= 3.25) | helper
met     tool-new [linux-any] <!nocheck>
tool-old tool-old:native (>= 3.25) <!nocheck>
absent  absent
'
control() {  # the cases' entries, each after a comment
  printf 'Source: cases\nBuild-Depends:\n'
  printf '%s\n' "$cases" | while read -r _ entry; do
    [ -n "$entry" ] || continue
    printf '# the case %s\n %s,\n' "$entry" "$entry"
  done
  printf '\nPackage: cases\nArchitecture: any\n'
}
control > "$work/tree/debian/control"
printf '%s\n' "$cases" | awk 'NF && $1 != "met" && !seen[$1]++ { print $1 }' > "$work/expected"

status=0
DPKG_ADMINDIR=$work/admin sh "$work/tree/tests/setup.sh" --check > "$work/output" 2>&1 && code=0 || code=$?
sed -n 's/^  \([^ ]*\) .*/\1/p' "$work/output" > "$work/named"
if [ "$code" -ne 1 ] || ! diff -u "$work/expected" "$work/named"; then
  cat "$work/output"
  echo "check_setup: with some entries unmet, setup.sh exits $code (not 1) or names other packages (above: - expected, + named)"
  status=1
fi

# Every entry that holds, alone: nothing is missing.
cases=$(printf '%s\n' "$cases" | awk '$1 == "met"')
control > "$work/tree/debian/control"
DPKG_ADMINDIR=$work/admin sh "$work/tree/tests/setup.sh" --check > "$work/output" 2>&1 && code=0 || code=$?
if [ "$code" -ne 0 ] || ! grep -qx 'setup: every package that dev needs is installed' "$work/output"; then
  cat "$work/output"
  echo "check_setup: with every entry met, setup.sh exits $code or does not say that all is installed"
  status=1
fi

[ $status -ne 0 ] || rm -rf "$work"
exit $status
