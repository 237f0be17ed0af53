#!/usr/bin/env bash
# Runs every fuzz target (or those named) for a number of seconds each.
#   scripts/fuzz.sh SECONDS [target...]
# Only the fuzz targets are built; the test fixtures library some of them use comes with the
# tests' configuration.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: scripts/fuzz.sh SECONDS [target...]}
shift || true

./scripts/setup.sh
build=${VAROLIS_FUZZ_BUILD_DIR:-build-fuzz}
jobs=${VAROLIS_JOBS:-$(nproc)}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVAROLIS_SANITIZE=ON -DVAROLIS_FUZZ=ON -DVAROLIS_FUZZ_COVERAGE=ON -DVAROLIS_TESTS=ON -DVAROLIS_BENCH=OFF

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in fuzz/fuzz_*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi
cmake --build "$build" -j "$jobs" --target "${targets[@]}"
for t in "${targets[@]}"; do
  work=$(mktemp -d)
  cp -r "fuzz/corpus/$t/." "$work/"
  echo "== $t for ${seconds}s"
  "$build/fuzz/$t" -max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=1024 "$work"
  rm -rf "$work"
done
