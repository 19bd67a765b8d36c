#!/usr/bin/env bash
# halto benchmark: builds the release binary and the benchmarks into build/bench, then prints
# every figure with its goal: start-up instructions and peak memory against the floor, the
# binary's size and dependencies, the growth with the operands, and the quoting engine.
# Usage: bench/run.sh [startup]   (startup: leave out the quoting engine, which takes minutes)
# Instructions are counted by callgrind, so they repeat exactly on a busy machine.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/bench
results=$build/results
callgrind_dir=$results/callgrind
mkdir -p "$callgrind_dir"
only_startup=no
[ "${1:-}" = startup ] && only_startup=yes

for tool in cmake ninja valgrind callgrind_annotate readelf strip size; do
  command -v "$tool" >/dev/null || { echo "run.sh: $tool is needed" >&2; exit 1; }
done

# ---- build -----------------------------------------------------------------------------------
echo "building the release tree in $build (logs in $results)"
if ! cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DHALTO_BENCH=ON >"$results/configure.log" 2>&1; then
  tail -n 30 "$results/configure.log" >&2
  exit 1
fi
if ! cmake --build "$build" --target halto halto_floor halto_peak_rss >"$results/build.log" 2>&1
then
  tail -n 30 "$results/build.log" >&2
  exit 1
fi
engine_built=no
if [ "$only_startup" = no ]; then
  if cmake --build "$build" --target halto_quote_bench >>"$results/build.log" 2>&1; then
    engine_built=yes
  else
    echo "the quoting engine benchmark did not build (see $results/build.log)"
  fi
fi
halto=$build/halto
floor=$build/floor
peak_rss=$build/bench/halto_peak_rss

# ---- locales ---------------------------------------------------------------------------------
# The C.UTF-8 of the system when it has one, else one compiled here.
utf8_env=(LC_ALL=C.UTF-8)
if [ "$(env -i LC_ALL=C.UTF-8 locale charmap 2>/dev/null)" != UTF-8 ]; then
  if [ ! -f "$build/locales/C.UTF-8/LC_CTYPE" ]; then
    mkdir -p "$build/locales"
    localedef -c -i C -f UTF-8 "$build/locales/C.UTF-8" 2>/dev/null || true
  fi
  utf8_env=(LC_ALL=C.UTF-8 "LOCPATH=$build/locales")
  if [ "$(env -i "${utf8_env[@]}" locale charmap 2>/dev/null)" != UTF-8 ]; then
    echo "run.sh: no C.UTF-8 locale could be found or compiled" >&2
    exit 1
  fi
fi
c_env=(LC_ALL=C)
locales=(C C.UTF-8)
locale_env() {
  if [ "$1" = C ]; then locale_vars=("${c_env[@]}"); else locale_vars=("${utf8_env[@]}"); fi
}

# ---- helpers ---------------------------------------------------------------------------------
goals=()
notes=()
goal() {  # TEXT PASSED(0/1)
  local verdict=MISS
  [ "$2" = 1 ] && verdict=PASS
  goals+=("$(printf '%-72s %s' "$1" "$verdict")")
}

# count NAME LOCALE PROGRAM [ARG...]: sets `ir` to the instructions of one run and `status`
# to its exit status; the profile stays in $callgrind_dir/NAME.out.
count() {
  local name=$1
  locale_env "$2"
  shift 2
  local out=$callgrind_dir/$name.out
  set +e
  env -i PATH=/usr/bin:/bin "${locale_vars[@]}" valgrind --tool=callgrind -q \
    --callgrind-out-file="$out" "$@" </dev/null >/dev/null 2>"$callgrind_dir/$name.stderr"
  status=$?
  set -e
  ir=$(sed -n 's/^summary: *//p' "$out")
  [ -n "$ir" ] || { echo "run.sh: callgrind gave no count for $name" >&2; exit 1; }
}

# Instructions per function, the inlined parts of a function added to it: "NAME<tab>COUNT".
per_function() {
  callgrind_annotate --inclusive=no --threshold=100 "$1" | awk '
    /^ *[0-9,]+ \([ 0-9.]+%\)  / && !/PROGRAM TOTALS/ {
      count = $1; gsub(",", "", count)
      name = $0; sub(/^ *[0-9,]+ \([ 0-9.]+%\)  /, "", name); sub(/ \[.*\]$/, "", name)
      sub(/^[^:]*:/, "", name)
      total[name] += count
    }
    END { for (name in total) printf "%s\t%d\n", name, total[name] }' | LC_ALL=C sort -t "$tab" -k1,1
}
tab=$(printf '\t')

# The functions on which profile $1 spends most more than profile $2.
function_difference() {
  LC_ALL=C join -t "$tab" -a 1 -a 2 -e 0 -o 0,1.2,2.2 <(per_function "$1") <(per_function "$2") |
    awk -F "$tab" '{ d = $2 - $3; if (d != 0) printf "%d\t%d\t%d\t%s\n", d, $2, $3, $1 }' |
    sort -t "$tab" -k1,1nr | head -n "${3:-15}" |
    awk -F "$tab" '{ printf "%10d %10d %+10d  %s\n", $2, $3, $1, substr($4, 1, 70) }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
within() { awk -v a="$1" -v b="$2" -v limit="$3" 'BEGIN { print (a <= b * limit) ? 1 : 0 }'; }

# ---- start-up instructions -------------------------------------------------------------------
echo
echo "== start-up: instructions (callgrind Ir), halto against the floor =="
halto_help_bytes=$(env -i "${c_env[@]}" "$halto" --help | wc -c)
floor_help_bytes=$(env -i "${c_env[@]}" "$floor" --help | wc -c)
echo "help text: halto $halto_help_bytes bytes, floor $floor_help_bytes bytes"
[ "$halto_help_bytes" = "$floor_help_bytes" ] ||
  echo "  (the help texts differ in length: floor.c's text needs updating)"
printf '%-10s %-8s %12s %12s %7s %7s  %s\n' run locale halto floor ratio limit verdict
misses=()
declare -A baseline
for locale in "${locales[@]}"; do
  for case in "0:1.05:0" "--help:1.10:0" "5x:1.10:1"; do
    IFS=: read -r argument limit expected <<<"$case"
    tag=${argument#--}-$locale
    count "halto-$tag" "$locale" "$halto" "$argument"
    halto_ir=$ir halto_status=$status
    count "floor-$tag" "$locale" "$floor" "$argument"
    floor_ir=$ir floor_status=$status
    baseline[$argument-$locale]=$halto_ir
    ok=$(within "$halto_ir" "$floor_ir" "$limit")
    [ "$halto_status" = "$expected" ] && [ "$floor_status" = "$expected" ] || ok=0
    verdict=$([ "$ok" = 1 ] && echo PASS || echo MISS)
    note=""
    [ "$halto_status" = "$expected" ] || note+=" (halto exit $halto_status)"
    [ "$floor_status" = "$expected" ] || note+=" (floor exit $floor_status)"
    printf '%-10s %-8s %12d %12d %7s %7s  %s%s\n' "$argument" "$locale" "$halto_ir" "$floor_ir" \
      "$(ratio "$halto_ir" "$floor_ir")" "$limit" "$verdict" "$note"
    goal "start-up: halto $argument in $locale at most ${limit}x the floor ($(ratio "$halto_ir" "$floor_ir")x)" "$ok"
    [ "$ok" = 1 ] || misses+=("$tag")
  done
done
# Symbols that the loader looks up for the program itself, at load time or on a first call.
bindings() {  # LOCALE PROGRAM ARGUMENT
  locale_env "$1"
  env -i PATH=/usr/bin:/bin "${locale_vars[@]}" LD_DEBUG=bindings "$2" "$3" 2>&1 >/dev/null |
    sed -n "s|.*binding file $2 \[0\] to .*normal symbol \`\([^']*\)'.*|\1|p" | sort -u
}
for tag in "${misses[@]+"${misses[@]}"}"; do
  argument=${tag%%-*}
  [ "$argument" = help ] && argument=--help
  locale=${tag#*-}
  echo
  echo "-- where halto $argument in $locale spends more than the floor (instructions per function) --"
  printf '%10s %10s %10s  %s\n' halto floor difference function
  function_difference "$callgrind_dir/halto-$tag.out" "$callgrind_dir/floor-$tag.out"
  echo "symbols looked up for halto alone: $(comm -23 <(bindings "$locale" "$halto" "$argument") \
    <(bindings "$locale" "$floor" "$argument") | tr '\n' ' ')"
  echo "symbols looked up for the floor alone: $(comm -13 <(bindings "$locale" "$halto" "$argument") \
    <(bindings "$locale" "$floor" "$argument") | tr '\n' ' ')"
done
echo "(profiles in $callgrind_dir; per function: callgrind_annotate --inclusive=no FILE)"

# ---- peak memory -----------------------------------------------------------------------------
echo
echo "== peak resident memory, KiB (address randomisation off) =="
echo "ru_maxrss: getrusage of the child; this kernel sums it roughly, in steps of up to 128 KiB."
echo "VmHWM: the high-water mark the kernel keeps, read exactly as the child exits; the goal uses it."
printf '%-10s %-8s %10s %10s %10s %10s %10s %10s\n' run locale \
  "halto rss" "floor rss" difference "halto hwm" "floor hwm" difference
for locale in "${locales[@]}"; do
  locale_env "$locale"
  for argument in 0 --help 5x; do
    read -r halto_rss halto_hwm _ < <(env -i "${locale_vars[@]}" "$peak_rss" "$halto" "$argument")
    read -r floor_rss floor_hwm _ < <(env -i "${locale_vars[@]}" "$peak_rss" "$floor" "$argument")
    printf '%-10s %-8s %10d %10d %+10d %10d %10d %+10d\n' "$argument" "$locale" \
      "$halto_rss" "$floor_rss" $((halto_rss - floor_rss)) \
      "$halto_hwm" "$floor_hwm" $((halto_hwm - floor_hwm))
    if [ "$argument" = 0 ]; then
      if [ "$halto_hwm" -lt 0 ] || [ "$floor_hwm" -lt 0 ]; then  # not traceable: the rough figure
        halto_hwm=$halto_rss floor_hwm=$floor_rss
      fi
      more=$((halto_hwm - floor_hwm))
      goal "memory: halto 0 in $locale at most the floor + 64 KiB (${more} KiB more)" \
        $((more <= 64 ? 1 : 0))
    fi
  done
done

# ---- binary ----------------------------------------------------------------------------------
echo
echo "== the binary: $halto =="
strip -o "$results/halto.stripped" "$halto"
stripped=$(stat -c %s "$results/halto.stripped")
echo "unstripped $(stat -c %s "$halto") bytes, stripped $stripped bytes"
size "$halto"
needed=$(readelf -d "$halto" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
echo "run-time libraries: $needed"
only_libc=1
for library in $needed; do
  case $library in libc.so.6|ld-linux-x86-64.so.2) ;; *) only_libc=0 ;; esac
done
[ -n "$needed" ] || only_libc=0
goal "binary: depends on the C library alone ($needed)" "$only_libc"
goal "binary: stripped size at most 65536 bytes ($stripped)" $((stripped <= 65536 ? 1 : 0))

# ---- growth ----------------------------------------------------------------------------------
# flat TEXT FIGURE...: within 20 % from the smallest figure to the largest.
flat() {
  local text=$1
  shift
  local spread
  spread=$(printf '%s\n' "$@" | awk 'NR == 1 || $1 < lo { lo = $1 } NR == 1 || $1 > hi { hi = $1 }
    END { printf "%.1f", (hi / lo - 1) * 100 }')
  goal "$text (spread $spread %)" "$(awk -v s="$spread" 'BEGIN { print (s <= 20) ? 1 : 0 }')"
}

echo
echo "== growth: instructions per operand (all \"0\") and per byte of one invalid operand =="
echo "(the one-operand runs \`halto 0\` and \`halto 5x\` are subtracted)"
echo "(\"per unit\" subtracts the one-operand run, \`halto 0\` or \`halto 5x\`; \"from the last\" subtracts"
echo " the size before, and so leaves out the costs that come once, whatever the size)"
printf '%-8s %-24s %14s %16s %16s\n' locale input instructions "per unit" "from the last"
# per_unit IR BASE_IR BASE_UNITS UNITS
per_unit() { awk -v a="$1" -v b="$2" -v m="$3" -v n="$4" 'BEGIN { printf "%.2f", (a - b) / (n - m) }'; }
for locale in "${locales[@]}"; do
  per_operand=()
  last_ir=${baseline[0-$locale]} last_n=1
  for n in 1000 10000 100000; do
    operands=()
    for ((i = 0; i < n; i++)); do operands+=(0); done
    count "operands-$n-$locale" "$locale" "$halto" "${operands[@]}"
    unit=$(per_unit "$ir" "${baseline[0-$locale]}" 1 "$n")
    per_operand+=("$unit")
    printf '%-8s %-24s %14d %16s %16s\n' "$locale" "$n operands" "$ir" "$unit/operand" \
      "$(per_unit "$ir" "$last_ir" "$last_n" "$n")/operand"
    last_ir=$ir last_n=$n
  done
  flat "growth: instructions per operand flat in $locale (${per_operand[*]})" "${per_operand[@]}"
  per_byte=()
  last_ir=${baseline[5x-$locale]} last_n=2
  for bytes in 1024 10240 102400; do
    printf -v padding '%*s' $((bytes - 1)) ''
    count "bytes-$bytes-$locale" "$locale" "$halto" "5${padding// /x}"
    unit=$(per_unit "$ir" "${baseline[5x-$locale]}" 2 "$bytes")
    per_byte+=("$unit")
    printf '%-8s %-24s %14d %16s %16s\n' "$locale" "one operand of $bytes B" "$ir" "$unit/byte" \
      "$(per_unit "$ir" "$last_ir" "$last_n" "$bytes")/byte"
    last_ir=$ir last_n=$bytes
  done
  flat "growth: instructions per byte flat in $locale (${per_byte[*]})" "${per_byte[@]}"
done

# ---- quoting engine --------------------------------------------------------------------------
if [ "$engine_built" = yes ]; then
  for locale in C.UTF-8 C; do
    locale_env "$locale"
    echo
    echo "== quoting engine, $locale =="
    env -i PATH=/usr/bin:/bin "${locale_vars[@]}" "$build/bench/halto_quote_bench" \
      --benchmark_out="$results/quote-$locale.json" --benchmark_out_format=json |
      tee "$results/quote-$locale.txt"
    while IFS= read -r line; do
      text=${line#GOAL }
      verdict=${text##* }
      text=${text% *}
      text=$(echo "$text" | sed 's/  */ /g; s/^engine: /engine ('"$locale"'): /')
      goal "$text" "$([ "$verdict" = PASS ] && echo 1 || echo 0)"
    done < <(grep '^GOAL ' "$results/quote-$locale.txt")
    lookups=$(sed -n 's/^styles ask for on every call: \(.*\) x copy at 16 B$/\1/p' \
      "$results/quote-$locale.txt")
    [ -n "$lookups" ] && notes+=("engine ($locale): the catalogue lookups that locale and clocale make on every call take ${lookups}x the copy loop at 16 B by themselves")
  done
elif [ "$only_startup" = no ]; then
  goal "engine: benchmark not built" 0
fi

# ---- summary ---------------------------------------------------------------------------------
echo
echo "== goals =="
printf '%s\n' "${goals[@]}"
[ "${#notes[@]}" = 0 ] || printf 'note: %s\n' "${notes[@]}"
