#!/bin/sh
# Runs a program with standard input empty; its standard output must equal EXPECTED byte for
# byte and its exit status must be 0.
# Usage: run_program_test.sh PROGRAM EXPECTED
program=$1
expected=$2
scratch=$(mktemp -d) || exit 2
trap 'rm -rf "$scratch"' EXIT
"$program" >"$scratch/actual.out" 2>"$scratch/stderr.txt" </dev/null
status=$?
if ! cmp -s "$scratch/actual.out" "$expected"; then
  echo "standard output differs from $expected:"
  diff -u "$expected" "$scratch/actual.out" | head -100
  echo "--- standard error:"
  head -50 "$scratch/stderr.txt"
  exit 1
fi
if [ "$status" != 0 ]; then
  echo "exit status $status, expected 0"
  head -50 "$scratch/stderr.txt"
  exit 1
fi
