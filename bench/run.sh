#!/bin/sh
# Runs the benchmarks of a build directory: the engine's micro-benchmarks, then every script of
# bench/scripts that has a Lua 5.4 twin (and the generated large script) with zor2 and with
# lua5.4, printing for each the best wall time of three runs, the instructions executed
# (callgrind, when valgrind is there), the peak resident memory, and the ratios zor2 / lua5.4;
# then the same for the scripts that also have a Python 3 twin, against python3.
# Usage: bench/run.sh BUILD_DIR. Environment: BENCH_MICRO=0 skips the micro-benchmarks,
# BENCH_CALLGRIND=0 skips the instruction counts.
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
zor2="$build/zor2"

"$here/../tools/ensure-packages" lua5.4:lua5.4 python3:python3 valgrind:valgrind /usr/bin/time:time ||
  echo "(some comparisons are left out)"

if [ "${BENCH_MICRO:-1}" != 0 ] && [ -x "$build/bench/zor2_micro_bench" ]; then
  "$build/bench/zor2_micro_bench" --benchmark_min_time=0.2
fi

if ! command -v lua5.4 >/dev/null 2>&1; then
  echo "lua5.4 is missing: no comparison"
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=$work/results
mkdir "$out"
sh "$here/generate_large_script.sh" "$work"
scripts=""
for script in "$here"/scripts/*.zor "$work"/*.zor; do
  [ -f "${script%.zor}.lua" ] && scripts="$scripts $script"
done

# measure RUN COMMAND...: runs COMMAND three times; writes the shortest wall time in seconds
# to $out/RUN.time, the smallest peak resident size in KB to $out/RUN.rss and the output
# of the last run to $out/RUN.out ("failed" in .time when a run fails).
measure() {
  run=$1
  shift
  best=""
  rss=""
  for _ in 1 2 3; do
    start=$(date +%s.%N)
    if [ -x /usr/bin/time ]; then
      /usr/bin/time -f %M -o "$out/$run.rss1" "$@" >"$out/$run.out" 2>/dev/null
    else
      "$@" >"$out/$run.out" 2>/dev/null
    fi || { echo failed >"$out/$run.time"; return; }
    end=$(date +%s.%N)
    t=$(awk "BEGIN { print $end - $start }")
    if [ -z "$best" ] || awk "BEGIN { exit !($t < $best) }"; then best=$t; fi
    if [ -f "$out/$run.rss1" ]; then
      r=$(tail -n 1 "$out/$run.rss1")
      if [ -z "$rss" ] || [ "$r" -lt "$rss" ]; then rss=$r; fi
    fi
  done
  echo "$best" >"$out/$run.time"
  echo "${rss:--}" >"$out/$run.rss"
}

# count RUN COMMAND...: writes the instructions COMMAND executes under callgrind to
# $out/RUN.ir ("failed" when it fails).
count() {
  run=$1
  shift
  if valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" >/dev/null 2>"$out/$run.cg"; then
    sed -n 's/.*Collected : *\([0-9]*\).*/\1/p' "$out/$run.cg" >"$out/$run.ir"
  else
    echo failed >"$out/$run.ir"
  fi
}

# ratio A B: A / B with two decimals, or "-" when either is not a number.
ratio() {
  awk -v a="$1" -v b="$2" 'BEGIN {
    if (a ~ /^[0-9.]+$/ && b ~ /^[0-9.]+$/ && b > 0) printf "%.2f", a / b; else printf "-" }'
}

# scaled VALUE DIVISOR DECIMALS: VALUE / DIVISOR, or VALUE itself when it is not a number.
scaled() {
  awk -v v="$1" -v d="$2" -v p="$3" 'BEGIN { if (v ~ /^[0-9.]+$/) printf "%.*f", p, v / d; else printf "%s", v }'
}

# Times and memory first, one program at a time; the instruction counts do not depend on the
# machine's load, so they run side by side afterwards.
for script in $scripts; do
  name=$(basename "$script" .zor)
  measure "$name.zor2" "$zor2" "$script"
  measure "$name.lua" lua5.4 "${script%.zor}.lua"
  cmp -s "$out/$name.zor2.out" "$out/$name.lua.out" || echo "$name: the outputs differ"
  if [ -f "${script%.zor}.py" ] && command -v python3 >/dev/null 2>&1; then
    measure "$name.py" python3 "${script%.zor}.py"
    cmp -s "$out/$name.zor2.out" "$out/$name.py.out" || echo "$name: the Python output differs"
  fi
done
callgrind=no
if [ "${BENCH_CALLGRIND:-1}" != 0 ] && command -v valgrind >/dev/null 2>&1; then
  callgrind=yes
  for script in $scripts; do
    name=$(basename "$script" .zor)
    count "$name.zor2" "$zor2" "$script" &
    count "$name.lua" lua5.4 "${script%.zor}.lua" &
  done
  wait
fi

printf "%-16s %8s %8s %6s | %9s %9s %6s | %8s %8s %6s\n" script "zor2 s" "lua s" time \
  "zor2 Mi" "lua Mi" instr "zor2 MB" "lua MB" memory
for script in $scripts; do
  name=$(basename "$script" .zor)
  zt=$(cat "$out/$name.zor2.time")
  lt=$(cat "$out/$name.lua.time")
  zr=$(cat "$out/$name.zor2.rss" 2>/dev/null || echo -)
  lr=$(cat "$out/$name.lua.rss" 2>/dev/null || echo -)
  if [ $callgrind = yes ]; then
    zi=$(cat "$out/$name.zor2.ir")
    li=$(cat "$out/$name.lua.ir")
  else
    zi=-
    li=-
  fi
  printf "%-16s %8s %8s %6s | %9s %9s %6s | %8s %8s %6s\n" "$name" \
    "$(scaled "$zt" 1 3)" "$(scaled "$lt" 1 3)" "$(ratio "$zt" "$lt")" \
    "$(scaled "$zi" 1e6 1)" "$(scaled "$li" 1e6 1)" "$(ratio "$zi" "$li")" \
    "$(scaled "$zr" 1024 1)" "$(scaled "$lr" 1024 1)" "$(ratio "$zr" "$lr")"
done

printf "\n%-16s %8s %8s %6s | %8s %8s %6s\n" script "zor2 s" "py s" time "zor2 MB" "py MB" memory
for script in $scripts; do
  name=$(basename "$script" .zor)
  [ -f "$out/$name.py.time" ] || continue
  zt=$(cat "$out/$name.zor2.time")
  pt=$(cat "$out/$name.py.time")
  zr=$(cat "$out/$name.zor2.rss" 2>/dev/null || echo -)
  pr=$(cat "$out/$name.py.rss" 2>/dev/null || echo -)
  printf "%-16s %8s %8s %6s | %8s %8s %6s\n" "$name" \
    "$(scaled "$zt" 1 3)" "$(scaled "$pt" 1 3)" "$(ratio "$zt" "$pt")" \
    "$(scaled "$zr" 1024 1)" "$(scaled "$pr" 1024 1)" "$(ratio "$zr" "$pr")"
done
