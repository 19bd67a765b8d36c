#!/bin/sh
# Checks the source archive that cpack makes.
#   check_source_package.sh SOURCE WORK
# A copy of SOURCE (but its repository and build trees), in WORK under a folder named "build",
# as a clone may lie: its own release build's source archive holds every file of the copy, and
# nothing of the build tree made inside it. CMAKE and CPACK name the tools when they are not the
# ones on PATH.
set -eu
source=$1 work=$2
rm -rf "$work" && mkdir -p "$work/build/halto"
copy=$work/build/halto
tar -C "$source" --exclude=./build --exclude=./.git -cf - . | tar -C "$copy" -xf -
(cd "$copy" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) > "$work/expected"

"${CMAKE:-cmake}" -S "$copy" -B "$copy/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_TESTING=OFF > "$work/configure.log" 2>&1 &&
  "${CPACK:-cpack}" --config "$copy/build/release/CPackSourceConfig.cmake" -B "$work/package" \
    > "$work/cpack.log" 2>&1 ||
  { cat "$work"/*.log >&2; exit 1; }
grep -i warning "$work"/*.log >&2 && { echo "cmake or cpack warned" >&2; exit 1; }
set -- "$work"/package/*-Source.tar.gz
[ $# -eq 1 ] && [ -f "$1" ] || { echo "cpack made no single source archive: $*" >&2; exit 1; }
tar -tzf "$1" --quoting-style=literal | grep -v '/$' | sed 's|^[^/]*/||' | LC_ALL=C sort > "$work/archived"
diff -u "$work/expected" "$work/archived" >&2 ||
  { echo "the source archive does not hold exactly the source files" >&2; exit 1; }
rm -rf "$work"
