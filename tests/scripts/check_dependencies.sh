#!/bin/sh
# Fails unless the binary's dynamic dependencies are the C library and its loader alone, and
# all that it takes from the loader is the stack guard, which some architectures keep there
# (arm, arm64, mips64el: -fstack-protector-strong reads __stack_chk_guard).
set -eu
binary=$1
needed=$(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$needed" ] || { echo "no dynamic dependencies read from $binary" >&2; exit 1; }
loader=$(readelf -lW "$binary" | sed -n 's/.*\[Requesting program interpreter: \(.*\)\]$/\1/p')
[ -n "$loader" ] || { echo "no program interpreter named in $binary" >&2; exit 1; }
loader=${loader##*/}
status=0
for library in $needed; do
  case $library in
    libc.so.6 | "$loader") ;;
    *) echo "unexpected run-time dependency: $library" >&2; status=1 ;;
  esac
done
# The version indexes of the loader's entries among the version needs, then the symbols
# whose version is one of them (an undefined one, or a variable copied into the binary).
indexes=$(readelf -VW "$binary" | awk -v loader="$loader" '
  /File: / { from_loader = ($0 ~ ("File: " loader " ")) }
  from_loader && /Name: / { print $NF }')
taken=$(readelf --dyn-syms -W "$binary" | awk -v indexes=" $(echo $indexes) " '
  $NF ~ /^\([0-9]+\)$/ {
    index_ = substr($NF, 2, length($NF) - 2)
    if (index(indexes, " " index_ " ")) { name = $8; sub(/@.*/, "", name); print name }
  }')
for symbol in $taken; do
  [ "$symbol" = __stack_chk_guard ] ||
    { echo "unexpected symbol from the loader $loader: $symbol" >&2; status=1; }
done
exit $status
