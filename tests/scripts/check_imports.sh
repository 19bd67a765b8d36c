#!/bin/sh
# Fails unless the functions BINARY imports are exactly those named in LIST, and unless the ones
# that `BINARY 0` binds on its way (its whole quiet start, traced with LD_DEBUG=bindings) are
# exactly those LIST marks "start". Names are compared without their symbol versions, and with
# the other names that some systems give the same function: 32-bit ones for large files and
# 64-bit time_t (NAME64, __NAME64), newer C libraries for the ISO C scanf (__isoc23_NAME).
# Usage: check_imports.sh BINARY LIST
set -eu
binary=$1
list=$2

normalised() {
  sed -e 's/@.*//' -e 's/^__isoc[0-9][0-9]_//' -e 's/^__\(.*\)64$/\1/' -e 's/^\(.*[a-z]\)64$/\1/' |
    sort -u
}

imported=$(readelf --dyn-syms -W "$binary" | awk '$4 == "FUNC" && $7 == "UND" { print $8 }' |
  normalised)
[ -n "$imported" ] || { echo "no imported functions read from $binary" >&2; exit 1; }
listed=$(sed -e 's/#.*//' "$list" | awk 'NF { print $1 }' | sort -u)
listed_start=$(sed -e 's/#.*//' "$list" | awk '$2 == "start" { print $1 }' | sort -u)

# The functions the binary's own references are bound to during a run of `BINARY 0`.
trace=$(env -i LC_ALL=C LD_DEBUG=bindings "$binary" 0 2>&1 >/dev/null)
bound=$(printf '%s\n' "$trace" | grep -F "binding file $binary " |
  sed -n "s/.*normal symbol \`\\([^']*\\)'.*/\\1/p" | normalised)
[ -n "$bound" ] || { echo "LD_DEBUG=bindings showed no binding of $binary" >&2; exit 1; }
bound_functions=$(printf '%s\n' "$bound" | grep -Fx "$imported" || true)

status=0
report() {  # TEXT NAMES: each name on a line of its own after TEXT
  [ -n "$2" ] || return 0
  printf '%s\n' "$2" | awk -v text="$1" '{ print text ": " $0 }' >&2
  status=1
}
# Each new import costs its first call a run-time symbol lookup of about 850 instructions.
report "imported, and not in $list" "$(printf '%s\n' "$imported" | grep -Fxv "$listed" || true)"
report "in $list, and no longer imported" "$(printf '%s\n' "$listed" | grep -Fxv "$imported" || true)"
report "bound by '$binary 0', and not marked start" \
  "$(printf '%s\n' "$bound_functions" | grep -Fxv "$listed_start" || true)"
report "marked start, and not bound by '$binary 0'" \
  "$(printf '%s\n' "$listed_start" | grep -Fxv "$bound_functions" || true)"
[ $status -ne 0 ] || echo "$(printf '%s\n' "$imported" | wc -l) imported functions, as listed"
exit $status
