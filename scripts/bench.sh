#!/usr/bin/env bash
# Builds the benchmarks (release build with debug information, in build-bench) and runs those
# named, passing on the options after "--":
#
#   scripts/bench.sh                                  # build them all, run none
#   scripts/bench.sh bench_raster -- --benchmark_filter=Page
#
# The test command does not build them; this script checks that they all compile.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh

build=${VAROLIS_BENCH_BUILD_DIR:-build-bench}
jobs=${VAROLIS_JOBS:-$(nproc)}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/varolis-ccache}

benches=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do benches+=("$1"); shift; done
[ $# -gt 0 ] && shift

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVAROLIS_BENCH=ON
cmake --build "$build" -j "$jobs" --target varolis_benches
for bench in "${benches[@]}"; do
  "$build/bench/$bench" "$@"
done
