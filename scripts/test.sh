#!/usr/bin/env bash
# Builds the libraries, the tests and the fuzz targets with warnings as errors, AddressSanitizer
# and UndefinedBehaviorSanitizer, and runs every test through CTest; then runs the tests that
# start threads under ThreadSanitizer (scripts/tsan.sh). The benchmarks are built by
# scripts/bench.sh. Line tables (-g1) are all the debug information the sanitizers' reports use.
# Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh

build=${VAROLIS_TEST_BUILD_DIR:-build-test}
jobs=${VAROLIS_JOBS:-$(nproc)}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/varolis-ccache}
# Paths inside the checkout are hashed relative to it, so a fresh clone elsewhere reuses the cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
  -DVAROLIS_WERROR=ON -DVAROLIS_SANITIZE=ON -DVAROLIS_FUZZ=ON -DVAROLIS_BENCH=OFF \
  -DVAROLIS_UPGRADE_TEST_KEY=ON
cmake --build "$build" -j "$jobs"
# Two CTest slots a core: a window program takes one, every other test two (PROCESSORS, see
# VAROLIS_WORKING_TEST_SLOTS in cmake/VarolisOptions.cmake).
ctest --test-dir "$build" --output-on-failure -j "$((jobs * 2))" --timeout 600 "$@"
./scripts/tsan.sh
