#!/bin/sh
# Fails when a valgrind report in DIR shows an error (a definite leak counts as one), or when
# there is no report at all. A process that went on into an untraced program, or was killed,
# leaves a report without a summary: only the errors it shows count then.
# Usage: check_valgrind_logs.sh DIR
set -eu
dir=$1
count=$(find "$dir" -name '*.log' | wc -l)
[ "$count" -gt 0 ] || { echo "no valgrind reports in $dir" >&2; exit 1; }
errors='ERROR SUMMARY: [1-9]|^==[0-9]+== (Invalid |Conditional jump|Use of uninitialised|Syscall param|Mismatched free|Source and destination overlap|Argument .* of function)'
bad=$(find "$dir" -name '*.log' -exec grep -lE "$errors" {} + || true)
if [ -n "$bad" ]; then
  for log in $bad; do
    echo "===== $log" >&2
    cat "$log" >&2
  done
  exit 1
fi
echo "$count valgrind reports, no errors"
