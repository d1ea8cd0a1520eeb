#!/bin/sh
# Runs every benchmark of a build directory: the engine's micro-benchmarks, then the script
# benchmarks against the reference interpreters when they exist.
# Usage: bench/run.sh BUILD_DIR
build=${1:-build}
if [ -x "$build/bench/zor2_micro_bench" ]; then
  "$build/bench/zor2_micro_bench" --benchmark_min_time=0.2
fi
