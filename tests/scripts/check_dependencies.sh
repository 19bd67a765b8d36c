#!/bin/sh
# Fails unless the binary's dynamic dependencies are the C library and the loader alone.
set -eu
binary=$1
needed=$(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$needed" ] || { echo "no dynamic dependencies read from $binary" >&2; exit 1; }
status=0
for library in $needed; do
  case $library in
    libc.so.6|ld-linux-x86-64.so.2) ;;
    *) echo "unexpected run-time dependency: $library" >&2; status=1 ;;
  esac
done
exit $status
