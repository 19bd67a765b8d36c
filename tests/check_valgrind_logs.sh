#!/bin/sh
# Fails when a valgrind report in DIR shows an error (a definite leak counts as one), or when
# there is no report at all. Usage: check_valgrind_logs.sh DIR
set -eu
dir=$1
count=$(find "$dir" -name '*.log' | wc -l)
[ "$count" -gt 0 ] || { echo "no valgrind reports in $dir" >&2; exit 1; }
bad=$(grep -L 'ERROR SUMMARY: 0 errors' $(find "$dir" -name '*.log') || true)
if [ -n "$bad" ]; then
  for log in $bad; do
    echo "===== $log" >&2
    cat "$log" >&2
  done
  exit 1
fi
echo "$count valgrind reports, no errors"
