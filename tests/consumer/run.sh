#!/bin/sh
# Installs a built zor2 into a scratch prefix, runs the installed program, and builds and runs
# the smallest embedding example three ways: find_package from that prefix, pkg-config from
# that prefix, and add_subdirectory of the source tree. Each run must print its .out exactly.
# Usage: run.sh SOURCE_ROOT BUILD_DIR [JOBS]
set -eu
root=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
jobs=${3:-2}
here=$root/tests/consumer
example=$root/examples/embedding/hello_host
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix

check() { # NAME PROGRAM: the program's output must be the example's
  if ! "$2" >"$scratch/$1.out" || ! cmp -s "$scratch/$1.out" "$example.out"; then
    echo "consumer ($1): output differs from $example.out:"
    diff -u "$example.out" "$scratch/$1.out" || true
    exit 1
  fi
  echo "consumer ($1): ok"
}

cmake --install "$build" --prefix "$prefix" >/dev/null
[ "$("$prefix/bin/zor2" "$root/examples/hello.zor")" = "Hello, world!" ] ||
  { echo "installed zor2 did not run hello.zor"; exit 1; }

version=$(sed -n 's/^project(zor2 VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
cmake -S "$here" -B "$scratch/find" -DCMAKE_PREFIX_PATH="$prefix" \
  -DZOR2_EXPECTED_VERSION="$version" >/dev/null
cmake --build "$scratch/find" -j "$jobs" >/dev/null
check find_package "$scratch/find/consumer"

pc=$(find "$prefix" -name zor2.pc)
# shellcheck disable=SC2046 # the flags are words
c++ -o "$scratch/pkg-config-consumer" "$example.cpp" \
  $(PKG_CONFIG_PATH=$(dirname "$pc") pkg-config --cflags --libs zor2)
check pkg-config "$scratch/pkg-config-consumer"

cmake -S "$here" -B "$scratch/subdirectory" -DZOR2_SOURCE_DIR="$root" >/dev/null
cmake --build "$scratch/subdirectory" -j "$jobs" >/dev/null
check add_subdirectory "$scratch/subdirectory/consumer"
