#!/usr/bin/env bash
# Builds the libraries, the tools and the sample catalogue. There is no window to run yet.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/varolis-ccache}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVAROLIS_TESTS=OFF -DVAROLIS_BENCH=OFF
cmake --build build -j "$(nproc)"

echo "Varolis has no window yet. The libraries are built (streams over files and URLs, the"
echo "download cache, index files, PDF documents, the page interpreter and rendering, text"
echo "extraction, catalogues, books, sections, page-description pages, searches and exports);"
echo "the window comes next. See README.md for what works."
echo
echo "The sample catalogue is in $(pwd)/build/sample:"
echo "  build/sample/varolis.ctl           settings beside the program (\"Path\" names the catalogue)"
echo "  build/sample/books/_BKSINST.KVA    the catalogue with its books and index lines"
echo "  build/sample/parent/_bksinst.kva   its parent catalogue (and history/, its historical one)"
echo "  build/sample/books/                the white and yellow pages, a book of page-description"
echo "                                     pages and a community guide"
echo "tools/render_page (in build/tools) renders a page of a PDF file or URL into a PNG."
echo "The window that opens the catalogue comes later."
