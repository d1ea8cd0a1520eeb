#!/bin/sh
# Runs every benchmark of a build directory: the engine's micro-benchmarks, then each script of
# bench/scripts with zor2 and with Lua 5.4, printing the best of three times and the ratio.
# Usage: bench/run.sh BUILD_DIR
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
zor2="$build/zor2"

if [ -x "$build/bench/zor2_micro_bench" ]; then
  "$build/bench/zor2_micro_bench" --benchmark_min_time=0.2
fi

if ! command -v lua5.4 >/dev/null 2>&1; then
  echo "installing lua5.4 for the comparison..."
  if [ "$(id -u)" = 0 ]; then
    (apt-get install -y lua5.4 >/dev/null 2>&1 || { apt-get update >/dev/null 2>&1 && apt-get install -y lua5.4 >/dev/null 2>&1; })
  fi
fi

# best_of_three COMMAND...: prints the shortest wall time in seconds.
best_of_three() {
  best=""
  for _ in 1 2 3; do
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || { echo "failed"; return; }
    end=$(date +%s.%N)
    t=$(awk "BEGIN { print $end - $start }")
    if [ -z "$best" ] || awk "BEGIN { exit !($t < $best) }"; then best=$t; fi
  done
  printf "%.3f" "$best"
}

printf "%-10s %10s %10s %8s\n" script zor2 lua5.4 ratio
for script in "$here"/scripts/*.zor; do
  name=$(basename "$script" .zor)
  z=$(best_of_three "$zor2" "$script")
  if command -v lua5.4 >/dev/null 2>&1 && [ -f "$here/scripts/$name.lua" ]; then
    l=$(best_of_three lua5.4 "$here/scripts/$name.lua")
  else
    l="-"
  fi
  if [ "$z" != failed ] && [ "$l" != "-" ] && [ "$l" != failed ]; then
    r=$(awk "BEGIN { printf \"%.2f\", $z / $l }")
  else
    r="-"
  fi
  printf "%-10s %10s %10s %8s\n" "$name" "$z" "$l" "$r"
done
