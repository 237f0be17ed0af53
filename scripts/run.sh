#!/usr/bin/env bash
# Builds the program and runs it on the sample data it ships.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/varolis-ccache}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVAROLIS_TESTS=OFF -DVAROLIS_BENCH=OFF
cmake --build build -j "$(nproc)"

echo "Varolis has no window yet. The libraries are built (streams over files and URLs, the"
echo "download cache, index files, PDF objects and documents, catalogues, books and preferences);"
echo "the page interpreter, rendering and the window come next. See README.md for what works."
echo
echo "The sample catalogue is in $(pwd)/build/sample:"
echo "  build/sample/varolis.ctl           settings beside the program (\"Path\" names the catalogue)"
echo "  build/sample/books/_BKSINST.KVA    the catalogue with its books and index lines"
echo "  build/sample/parent/_bksinst.kva   its parent catalogue"
echo "The window that opens it comes later."
