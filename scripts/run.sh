#!/usr/bin/env bash
# Builds the program and starts it on the sample catalogue it ships. Without a display it
# starts the program under Xvfb instead and saves a picture of its first window.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/varolis-ccache}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVAROLIS_TESTS=OFF -DVAROLIS_BENCH=OFF
cmake --build build -j "$(nproc)"

# The settings file beside the program names the sample catalogue, so it opens without "-d",
# whatever the folder the program starts from.
sample="$(pwd)/build/sample"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "Starting Varolis on the sample catalogue in $sample"
  exec ./build/varolis "$@"
fi

# Nobody can answer the welcome dialog here, so the book and section are named up front. The
# picture is taken once the window has settled: the cover painted, the banners in, every web
# page shown loaded.
shot="$(pwd)/build/varolis-first-window.png"
echo "There is no display: starting Varolis under Xvfb on the sample catalogue in $sample"
NO_AT_BRIDGE=1 xvfb-run -a -s "-screen 0 1280x1024x24" \
  ./build/varolis -b yel -s "Yellow Pages" --settled-quit --screenshot="$shot" "$@"
echo "The first window is saved in $shot"
