# Developer entry points; each wraps CMake. `make run` and `make test` are the quick start.
JOBS ?= $(shell nproc)
SCRIPT ?= examples/hello.zor
FUZZ_SECONDS ?= 60
CMAKE ?= cmake

.PHONY: all packages bench-packages build run test test-asan test-tsan test-debug test-consumers bench fuzz-compile fuzz-run format format-check header-check clean

all: build

# What building and testing need, installed from Debian packages when missing.
packages:
	@tools/ensure-packages cmake:cmake g++:g++ /usr/include/gtest/gtest.h:libgtest-dev

build: packages
	$(CMAKE) -S . -B build -DCMAKE_BUILD_TYPE=Release
	$(CMAKE) --build build -j $(JOBS)

run: build
	./build/zor2 $(SCRIPT)

test: build
	cd build && ctest --output-on-failure -j $(JOBS)

test-asan: packages
	$(CMAKE) -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOR2_SANITIZE=ON
	$(CMAKE) --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --output-on-failure -j $(JOBS)

# The thread tests (engines on separate threads, interrupts from other threads) built with
# ThreadSanitizer; any race reported fails.
TSAN_SECONDS ?= 3
test-tsan: packages
	$(CMAKE) -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOR2_TSAN=ON
	$(CMAKE) --build build-tsan -j $(JOBS) --target zor2_thread_tests
	ZOR2_THREAD_TEST_SECONDS=$(TSAN_SECONDS) TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
		./build-tsan/tests/zor2_thread_tests

# Debug build: the engine's invariants checked (ZOR_ASSERT) and the executor's switch dispatch;
# the benchmarks are built too, so a change that breaks them fails here.
test-debug: packages bench-packages
	$(CMAKE) -S . -B build-debug -DCMAKE_BUILD_TYPE=Debug -DZOR2_SWITCH_DISPATCH=ON -DZOR2_BENCH=ON
	$(CMAKE) --build build-debug -j $(JOBS)
	cd build-debug && ctest --output-on-failure -j $(JOBS)

# Installs the Release build into a scratch prefix and builds programs against it (find_package,
# pkg-config) and against the source tree (add_subdirectory).
test-consumers: build
	sh tests/consumer/run.sh . build $(JOBS)

# The micro-benchmarks' library.
bench-packages: packages
	@tools/ensure-packages /usr/include/benchmark/benchmark.h:libbenchmark-dev

bench: bench-packages
	$(CMAKE) -S . -B build -DCMAKE_BUILD_TYPE=Release -DZOR2_BENCH=ON
	$(CMAKE) --build build -j $(JOBS)
	sh bench/run.sh build

# Compiles arbitrary inputs for FUZZ_SECONDS seconds; a crash, leak or sanitizer report fails.
fuzz-compile:
	CC=clang CXX=clang++ $(CMAKE) -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOR2_FUZZ=ON
	$(CMAKE) --build build-fuzz -j $(JOBS) --target compile_fuzzer
	mkdir -p fuzz/corpus-compile
	find tests/scripts -name '*.zor' -exec cp {} fuzz/corpus-compile/ \;
	cat fuzz/compile.dict fuzz/deep.dict > build-fuzz/fuzz.dict
	./build-fuzz/fuzz/compile_fuzzer -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=4096 -dict=build-fuzz/fuzz.dict fuzz/corpus-compile

# Compiles and runs arbitrary inputs (with an execution budget large enough to build and free
# a 50,000-object chain) for FUZZ_SECONDS seconds, starting from the script tests, with the
# language's tokens and deep constructs as a dictionary; a crash, leak or sanitizer report fails.
fuzz-run:
	CC=clang CXX=clang++ $(CMAKE) -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOR2_FUZZ=ON
	$(CMAKE) --build build-fuzz -j $(JOBS) --target run_fuzzer
	mkdir -p fuzz/corpus-run
	find tests/scripts -name '*.zor' -exec cp {} fuzz/corpus-run/ \;
	cat fuzz/compile.dict fuzz/deep.dict > build-fuzz/fuzz.dict
	./build-fuzz/fuzz/run_fuzzer -max_total_time=$(FUZZ_SECONDS) -timeout=60 -rss_limit_mb=4096 -dict=build-fuzz/fuzz.dict fuzz/corpus-run

format:
	clang-format -i $$(git ls-files '*.h' '*.cpp')

# Fails when any tracked source differs from the repository's .clang-format.
format-check:
	clang-format --dry-run -Werror $$(git ls-files '*.h' '*.cpp')

# Each public header compiles on its own, strictly, with only include/ on the path.
PUBLIC_HEADER_FLAGS = -std=c++20 -Wall -Wextra -Wpedantic -Werror -fsyntax-only -Iinclude
header-check:
	@for header in include/zor2/*.h; do \
		echo "header-check: $$header"; \
		echo "#include <zor2/$$(basename $$header)>" | $(CXX) $(PUBLIC_HEADER_FLAGS) -x c++ - || exit 1; \
	done

clean:
	rm -rf build build-asan build-tsan build-debug build-fuzz
