#!/bin/sh
# Runs one script test as a user would: `zor2 NAME.zor` in a scratch working directory with a
# fixed zone and a UTF-8 locale. Standard output must equal NAME.out byte for byte, and the
# exit status must be 1 when that output ends with the host's error line, else 0.
# Usage: run_script_test.sh ZOR2 SCRIPT.zor
zor2=$1
script=$2
expected=${script%.zor}.out
scratch=$(mktemp -d) || exit 2
trap 'rm -rf "$scratch"' EXIT
cp "$script" "$scratch/" || exit 2
cd "$scratch" || exit 2
TZ=JST-9 LANG=C.UTF-8 "$zor2" "$(basename "$script")" >actual.out 2>stderr.txt </dev/null
status=$?
if ! cmp -s actual.out "$expected"; then
  echo "standard output differs from $expected:"
  diff -u "$expected" actual.out | head -100
  echo "--- standard error:"
  head -50 stderr.txt
  exit 1
fi
want=0
if tail -n 1 "$expected" | grep -q '^エラーが発生しました'; then want=1; fi
if [ "$status" != "$want" ]; then
  echo "exit status $status, expected $want"
  head -50 stderr.txt
  exit 1
fi
