#!/usr/bin/env bash
# Builds the test programs that start threads (CTest label "threads", build target
# varolis_threads_tests) with ThreadSanitizer (clang) in build-tsan, and runs their tests.
# Exits non-zero on a reported race or any failing test.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh

build=${VAROLIS_TSAN_BUILD_DIR:-build-tsan}
jobs=${VAROLIS_JOBS:-$(nproc)}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/varolis-ccache}
# Paths inside the checkout are hashed relative to it, so a fresh clone elsewhere reuses the cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
# A report fails the test that made it.
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1 second_deadlock_stack=1}

cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
  -DVAROLIS_WERROR=ON -DVAROLIS_SANITIZE=OFF -DVAROLIS_FUZZ=OFF -DVAROLIS_BENCH=OFF \
  -DVAROLIS_UPGRADE_TEST_KEY=ON \
  -DVAROLIS_TSAN=ON
cmake --build "$build" -j "$jobs" --target varolis_threads_tests
# Two CTest slots a core, as in scripts/test.sh.
ctest --test-dir "$build" --output-on-failure -j "$((jobs * 2))" --timeout 900 -L threads "$@"
