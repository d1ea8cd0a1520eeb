#!/bin/sh
# Runs one script test as a user would: `zor2 NAME.zor` in a scratch working directory with a
# fixed zone and a UTF-8 locale, standard input empty. Standard output must equal NAME.out byte
# for byte, and the exit status must be 1 when that output ends with the host's error line,
# else 0. Files beside the script change that:
#   NAME.cmd     the command line to run in place of `zor2 NAME.zor`, as shell text (it may set
#                variables, redirect input, or name other files beside the script);
#   NAME.err     standard error must equal it byte for byte;
#   NAME.status  the exit status expected.
# With LANGUAGE given (not empty), ZOR2_LANG is set to it (the docs' examples run with English
# messages). With COMMAND given, it runs in place of NAME.cmd (one script run in two ways).
# Usage: run_script_test.sh ZOR2 SCRIPT.zor [LANGUAGE [COMMAND]]
zor2=$1
script=$2
language=$3
base=$(cd "$(dirname "$script")" && pwd)/$(basename "${script%.zor}")
expected=$base.out
scratch=$(mktemp -d) || exit 2
trap 'rm -rf "$scratch"' EXIT
cp "$script" "$scratch/" || exit 2
for extra in "$base".*; do
  case $extra in *.out | *.err | *.status) ;; *) cp "$extra" "$scratch/" ;; esac
done
cd "$scratch" || exit 2
mkdir bin && ln -s "$zor2" bin/zor2 || exit 2
command="zor2 $(basename "$script")"
[ -f "$base.cmd" ] && command=$(cat "$base.cmd")
[ -n "$4" ] && command=$4
(
  PATH="$scratch/bin:$PATH" TZ=JST-9 LANG=C.UTF-8
  export PATH TZ LANG
  unset ZOR2_LANG
  [ -n "$language" ] && export ZOR2_LANG="$language"
  eval "$command"
) >actual.out 2>stderr.txt </dev/null
status=$?
if ! cmp -s actual.out "$expected"; then
  echo "standard output differs from $expected:"
  diff -u "$expected" actual.out | head -100
  echo "--- standard error:"
  head -50 stderr.txt
  exit 1
fi
if [ -f "$base.err" ] && ! cmp -s stderr.txt "$base.err"; then
  echo "standard error differs from $base.err:"
  diff -u "$base.err" stderr.txt | head -100
  exit 1
fi
want=0
if tail -n 1 "$expected" | grep -q '^エラーが発生しました\|^Error'; then want=1; fi
[ -f "$base.status" ] && want=$(cat "$base.status")
if [ "$status" != "$want" ]; then
  echo "exit status $status, expected $want"
  head -50 stderr.txt
  exit 1
fi
