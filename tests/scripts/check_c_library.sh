#!/bin/sh
# Fails unless BINARY was linked with the C library LIBRARY (glibc or musl) alone:
#   dynamic: it needs that library and its loader and nothing else, and all that it takes from
#     the loader is the stack guard, which some architectures keep there (arm, arm64, mips64el:
#     -fstack-protector-strong reads __stack_chk_guard);
#   static: it has no loader, no dynamic section and needs nothing.
# Usage: check_c_library.sh BINARY glibc|musl dynamic|static
set -eu
binary=$1 library=$2 linking=$3
case $library in
  glibc) libc=libc.so.6 loaders='*' ;;  # a loader of its own on each architecture
  musl) libc=libc.so loaders='/lib/ld-musl-*.so.1' ;;
  *) echo "usage: $0 BINARY glibc|musl dynamic|static" >&2; exit 2 ;;
esac
headers=$(readelf -lW "$binary")
needed=$(readelf -dW "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
loader=$(printf '%s\n' "$headers" | sed -n 's/.*\[Requesting program interpreter: \(.*\)\]$/\1/p')
status=0
case $linking in
  dynamic)
    [ -n "$loader" ] || { echo "no program interpreter named in $binary" >&2; exit 1; }
    # shellcheck disable=SC2254 # $loaders is a pattern.
    case $loader in
      $loaders) ;;
      *) echo "not loaded by $library's loader: $loader" >&2; status=1 ;;
    esac
    case " $(echo $needed) " in
      *" $libc "*) ;;
      *) echo "needs [$needed], not $libc" >&2; status=1 ;;
    esac
    for name in $needed; do
      [ "$name" = "$libc" ] || [ "$name" = "${loader##*/}" ] ||
        { echo "unexpected run-time dependency: $name" >&2; status=1; }
    done
    ;;
  static)
    [ -z "$needed" ] || { echo "a static binary that needs [$needed]" >&2; exit 1; }
    if printf '%s\n' "$headers" | grep -Eq '^ *(INTERP|DYNAMIC) '; then
      echo "a static binary with a loader or a dynamic section" >&2
      exit 1
    fi
    exit 0
    ;;
  *) echo "usage: $0 BINARY glibc|musl dynamic|static" >&2; exit 2 ;;
esac
# The version indexes of the loader's entries among the version needs, then the symbols
# whose version is one of them (an undefined one, or a variable copied into the binary).
indexes=$(readelf -VW "$binary" | awk -v loader="${loader##*/}" '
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
