#!/bin/sh
# The console host's command line: no argument, an unreadable file, extra arguments.
# Usage: host_cli_test.sh ZOR2
zor2=$1
scratch=$(mktemp -d) || exit 2
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 2
fail() { echo "FAIL: $*"; exit 1; }

"$zor2" >out.txt 2>err.txt; status=$?
[ "$status" = 0 ] || fail "no argument: exit status $status"
[ -s out.txt ] && fail "no argument: printed to standard output"
grep -q "usage" err.txt || fail "no argument: no usage line on standard error"

"$zor2" missing.zor >out.txt 2>err.txt; status=$?
[ "$status" = 1 ] || fail "missing file: exit status $status"
[ -s out.txt ] && fail "missing file: printed to standard output"
grep -q "missing.zor" err.txt || fail "missing file: standard error does not name the file"
grep -q "No such file" err.txt || fail "missing file: standard error does not give the reason"

printf 'Debug.message("ran");\n' >ok.zor
"$zor2" ok.zor extra arguments >out.txt 2>err.txt; status=$?
[ "$status" = 0 ] || fail "extra arguments: exit status $status"
[ "$(cat out.txt)" = ran ] || fail "extra arguments: output $(cat out.txt)"

printf 'function f() {\n  throw 1;\n}\nf();\n' >thrower.zor
"$zor2" thrower.zor >out.txt 2>err.txt; status=$?
[ "$status" = 1 ] || fail "uncaught throw: exit status $status"
grep -q "^thrower.zor:2$" err.txt || fail "uncaught throw: no location line: $(cat err.txt)"
grep -q "^trace: " err.txt || fail "uncaught throw: no trace line: $(cat err.txt)"
echo "host command line: all cases passed"
