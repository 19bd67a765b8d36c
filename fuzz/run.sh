#!/usr/bin/env bash
# Builds the fuzz targets with clang into build/fuzz and runs each one for a bounded time
# (FUZZ_SECONDS, default 50) from its seed corpus. Fails on the first finding; the input that
# caused it is left in build/fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-50}
build=build/fuzz

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DHALTO_FUZZ=ON -DHALTO_SANITIZE=ON -DHALTO_WERROR=ON -DBUILD_TESTING=OFF \
  -DHALTO_TEST_LOCALES="$PWD/build/locales"
cmake --build "$build" --target quotearg_fuzz operand_fuzz charset_alias_fuzz

mkdir -p "$build/findings"
for target in quotearg_fuzz operand_fuzz charset_alias_fuzz; do
  name=${target%_fuzz}
  # New inputs go to the scratch corpus, so the seeds in the tree stay as they are.
  mkdir -p "$build/corpus/$name"
  echo "fuzzing $name for $seconds s"
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -dict="fuzz/$name.dict" -artifact_prefix="$build/findings/$name-" -print_final_stats=1 \
    "$build/corpus/$name" "fuzz/corpus/$name"
done
