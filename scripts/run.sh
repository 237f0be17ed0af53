#!/usr/bin/env bash
# Builds the program and runs it on the sample data it ships.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/varolis-ccache}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVAROLIS_TESTS=OFF -DVAROLIS_BENCH=OFF
cmake --build build -j "$(nproc)"

echo "Varolis has no window yet. The libraries are built (streams over files and URLs, the"
echo "download cache, index files, PDF objects and documents); the page interpreter, rendering"
echo "and the window come next. There is nothing to run yet; see README.md for what works."
