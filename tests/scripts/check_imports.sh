#!/bin/sh
# Fails unless the functions BINARY imports are exactly those LIST names for COMPILER (g++ or
# clang++, the compiler that built it), and unless the ones that `BINARY 0` binds on its way (its
# whole quiet start, traced with LD_DEBUG=bindings) are exactly those LIST marks "start".
# A line of LIST is a name and its marks:
#   start       bound by the quiet start;
#   may-inline  a call that some compilers expand in place: imported or not, both are right;
#   g++, clang++  imported by that compiler's builds only (by the other, it is not listed);
# and NAME|OTHER is one function under the entry points that the C library's headers choose for
# one compiler or another (open, or its fortified __open_2): one of them is imported.
# Names are compared without their symbol versions, and with the other names that some systems
# give the same function: 32-bit ones for large files and 64-bit time_t (NAME64, __NAME64,
# __NAME64_2), newer C libraries for the ISO C scanf (__isoc23_NAME).
# Usage: check_imports.sh BINARY LIST COMPILER
#        check_imports.sh --sets IMPORTED BOUND LIST COMPILER
# The second form compares the names in the files IMPORTED and BOUND, one a line as readelf and
# the trace give them, in place of a binary's.
set -eu

normalised() {
  sed -e 's/@.*//' -e 's/^__isoc[0-9][0-9]_//' -e 's/^\(__.*\)64_2$/\1_2/' \
    -e 's/^__\(.*\)64$/\1/' -e 's/^\(.*[a-z]\)64$/\1/' | sort -u
}

# compare IMPORTED BOUND LIST COMPILER LABEL: the normalised names of the files IMPORTED and
# BOUND against LIST; each difference on a line of standard error. LABEL names the traced run.
compare() {
  awk -v list="$3" -v compiler="$4" -v run="$5" '
    FILENAME == ARGV[1] { imported[$1] = 1; next }
    FILENAME == ARGV[2] { if ($1 in imported) bound[$1] = 1; next }
    {
      sub(/#.*/, "")
      if (NF == 0) next
      start = 0; inline = 0; mine = 1; marked_for = 0
      for (i = 2; i <= NF; i++) {
        if ($i == "start") start = 1
        else if ($i == "may-inline") inline = 1
        else if ($i == "g++" || $i == "clang++") {
          if (!marked_for) mine = 0
          marked_for = 1
          if ($i == compiler) mine = 1
        } else report("4", "in " list ", an unknown mark", $i " of " $1)
      }
      if (!mine) next
      n = split($1, names, "|")
      found = 0
      for (k = 1; k <= n; k++) {
        listed[names[k]] = 1
        if (names[k] in imported) {
          found = 1
          if (start) starts[names[k]] = 1
        }
      }
      if (!found && !inline) report("2", "in " list ", and no longer imported", $1)
    }
    function report(order, text, name) {
      print order "\t" text ": " name
      failed = 1
    }
    END {
      for (f in imported) if (!(f in listed)) report("1", "imported, and not in " list, f)
      for (f in bound) if (!(f in starts)) report("3", "bound by " run ", and not marked start", f)
      for (f in starts) if (!(f in bound)) report("3", "marked start, and not bound by " run, f)
      exit failed
    }' "$1" "$2" "$3" | sort -t "$(printf '\t')" -k1,1 -k2 | cut -f2- >&2
}

# check IMPORTED BOUND LIST COMPILER LABEL: compare, and the verdict.
check() {
  [ "$4" = g++ ] || [ "$4" = clang++ ] || { echo "unknown compiler $4 (g++ or clang++)" >&2; exit 2; }
  [ -r "$3" ] || { echo "cannot read the list $3" >&2; exit 2; }
  report=$(compare "$1" "$2" "$3" "$4" "$5" 2>&1)
  if [ -n "$report" ]; then
    printf '%s\n' "$report" >&2
    exit 1
  fi
  echo "$(wc -l <"$1" | tr -d ' ') imported functions, as listed for $4"
}

work=$(mktemp -d "${TMPDIR:-/tmp}/check_imports.XXXXXX")
trap 'rm -rf "$work"' EXIT
if [ "$1" = --sets ]; then
  [ $# -eq 5 ] || { echo "usage: $0 --sets IMPORTED BOUND LIST COMPILER" >&2; exit 2; }
  normalised <"$2" >"$work/imported"
  normalised <"$3" >"$work/bound"
  check "$work/imported" "$work/bound" "$4" "$5" "the run"
  exit 0
fi

[ $# -eq 3 ] || { echo "usage: $0 BINARY LIST COMPILER" >&2; exit 2; }
binary=$1
readelf --dyn-syms -W "$binary" | awk '$4 == "FUNC" && $7 == "UND" { print $8 }' |
  normalised >"$work/imported"
[ -s "$work/imported" ] || { echo "no imported functions read from $binary" >&2; exit 1; }
# The functions the binary's own references are bound to during a run of `BINARY 0`.
env -i LC_ALL=C LD_DEBUG=bindings "$binary" 0 2>"$work/trace" >/dev/null
grep -F "binding file $binary " "$work/trace" |
  sed -n "s/.*normal symbol \`\\([^']*\\)'.*/\\1/p" | normalised >"$work/bound"
[ -s "$work/bound" ] || { echo "LD_DEBUG=bindings showed no binding of $binary" >&2; exit 1; }
check "$work/imported" "$work/bound" "$2" "$3" "'$binary 0'"
