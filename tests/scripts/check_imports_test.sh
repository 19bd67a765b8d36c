#!/bin/sh
# The verdicts of check_imports.sh on a small list and made-up import sets: each case gives the
# compiler, the imported names, the names the quiet start binds, and what the check must say
# on standard error (nothing when it passes).
# Usage: check_imports_test.sh CHECK_IMPORTS
set -u
check=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/check_imports_test.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
list=$work/list
cat >"$list" <<'EOF'
# A list as the binary's is written.
__libc_start_main start
malloc start   # bound at every start
fwrite
nanosleep start
fscanf
open|__open_2
memchr may-inline
__printf_chk g++
printf|__vprintf_chk clang++
bcmp clang++
EOF

failures=0
# verdict NAME COMPILER IMPORTED BOUND EXPECTED: IMPORTED and BOUND are names separated by
# spaces; EXPECTED the lines the check writes to standard error, "" when it passes.
verdict() {
  printf '%s\n' $3 >"$work/imported"
  printf '%s\n' $4 >"$work/bound"
  "$check" --sets "$work/imported" "$work/bound" "$list" "$2" >"$work/out" 2>"$work/err"
  status=$?
  expected_status=0
  [ -z "$5" ] || expected_status=1
  if [ "$status" -ne "$expected_status" ] || [ "$(cat "$work/err")" != "$5" ]; then
    printf 'case %s: status %s (expected %s); it said:\n%s\nexpected:\n%s\n\n' "$1" \
      "$status" "$expected_status" "$(cat "$work/err")" "$5" >&2
    failures=$((failures + 1))
  elif [ "$status" -eq 0 ] && ! grep -q "imported functions, as listed for $2" "$work/out"; then
    printf 'case %s: passed without its summary line: %s\n' "$1" "$(cat "$work/out")" >&2
    failures=$((failures + 1))
  fi
}

gcc_set="__libc_start_main@GLIBC_2.34 malloc@GLIBC_2.2.5 fwrite nanosleep __isoc99_fscanf open
  memchr __printf_chk"
clang_set="__libc_start_main malloc fwrite nanosleep __isoc23_fscanf __open_2 __vprintf_chk bcmp"
start="__libc_start_main malloc nanosleep stdout"

verdict "as listed, g++" g++ "$gcc_set" "$start" ""
verdict "as listed, clang++" clang++ "$clang_set" "$start" ""
verdict "a call inlined" g++ "$(echo "$gcc_set" | sed 's/memchr//')" "$start" ""
verdict "the other entry point of one call" clang++ "$(echo "$clang_set" | sed 's/__open_2/open/;
  s/__vprintf_chk/printf/')" "$start" ""
verdict "64-bit names" g++ "$(echo "$gcc_set" | sed 's/nanosleep/__nanosleep64/; s/open/open64/')" \
  "__libc_start_main malloc __nanosleep64" ""
verdict "the fortified open with large files" clang++ \
  "$(echo "$clang_set" | sed 's/__open_2/__open64_2/')" "$start" ""

verdict "an unlisted import" g++ "$gcc_set strlen@GLIBC_2.2.5" "$start" \
  "imported, and not in $list: strlen"
verdict "another compiler's import" g++ "$gcc_set bcmp" "$start" \
  "imported, and not in $list: bcmp"
verdict "no longer imported" g++ "$(echo "$gcc_set" | sed 's/fwrite//')" "$start" \
  "in $list, and no longer imported: fwrite"
verdict "neither entry point" clang++ "$(echo "$clang_set" | sed 's/__open_2//')" "$start" \
  "in $list, and no longer imported: open|__open_2"
verdict "a compiler's own import missing" clang++ "$(echo "$clang_set" | sed 's/bcmp//')" \
  "$start" "in $list, and no longer imported: bcmp"
verdict "g++ judged as clang++" clang++ "$gcc_set" "$start" \
  "imported, and not in $list: __printf_chk
in $list, and no longer imported: bcmp
in $list, and no longer imported: printf|__vprintf_chk"
verdict "a start binding unmarked" g++ "$gcc_set" "$start fwrite" \
  "bound by the run, and not marked start: fwrite"
verdict "a start mark unbound" g++ "$gcc_set" "__libc_start_main nanosleep" \
  "marked start, and not bound by the run: malloc"

printf 'bcmp  clang++ often\n' >>"$list"
verdict "an unknown mark" clang++ "$clang_set" "$start" "in $list, an unknown mark: often of bcmp"

if [ "$failures" -ne 0 ]; then
  echo "$failures cases of check_imports.sh gave another verdict" >&2
  exit 1
fi
echo "check_imports.sh gave every verdict expected"
