#!/bin/sh
# Fails unless BINARY was linked with musl alone: dynamically, needing only musl's libc.so and
# its loader; statically, with no loader and no dynamic section at all.
# Usage: check_c_library.sh BINARY musl dynamic|static
set -eu
binary=$1 library=$2 linking=$3
[ "$library" = musl ] || { echo "no check for the C library $library" >&2; exit 2; }
headers=$(readelf -lW "$binary")
needed=$(readelf -dW "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
case $linking in
  dynamic)
    [ "$needed" = libc.so ] || { echo "needs [$needed], not musl's libc.so alone" >&2; exit 1; }
    printf '%s\n' "$headers" | grep -q 'interpreter: /lib/ld-musl-[a-z0-9_]*\.so\.1\]' ||
      { echo "not loaded by musl's loader" >&2; exit 1; }
    ;;
  static)
    [ -z "$needed" ] || { echo "a static binary that needs [$needed]" >&2; exit 1; }
    if printf '%s\n' "$headers" | grep -Eq '^ *(INTERP|DYNAMIC) '; then
      echo "a static binary with a loader or a dynamic section" >&2
      exit 1
    fi
    ;;
  *) echo "usage: $0 BINARY musl dynamic|static" >&2; exit 2 ;;
esac
