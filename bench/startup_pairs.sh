#!/usr/bin/env bash
# Start-up of the program against pdftoppm in alternating pairs, each pinned to the same cores:
# the program on a book of the sample catalogue to its first paint (--first-paint-quit, the
# milestones it writes with --timings), and pdftoppm rendering the white pages' cover at the
# size the window showed it; the program goes first in odd pairs, pdftoppm in even ones.
# Prints a line a pair: the program's exec to first paint in ms, its peak resident set in MB,
# pdftoppm's exec to exit in ms and the ratio of the two. Run it under a display:
#
#   xvfb-run -a -s "-screen 0 1280x1024x24" bench/startup_pairs.sh build-bench/varolis WHP Residential 11
#
# CPUS chooses the cores (default 0,1).
set -euo pipefail
program=$1 book=$2 section=$3 pairs=${4:-11} cpus=${CPUS:-0,1}
sample=$(dirname "$program")/sample
cover=$sample/books/WHP26/banners/cover.pdf
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache XDG_DATA_HOME=$work/data NO_AT_BRIDGE=1

"$program" -d "$sample" -b WHP -s Residential --first-paint-quit --timings="$work/size" >/dev/null 2>&1
width=$(awk '/first_page_width_px/ {print $2}' "$work/size")
height=$(awk '/first_page_height_px/ {print $2}' "$work/size")

ours() {
  local began
  began=$(date +%s%N)
  taskset -c "$cpus" /usr/bin/time -f %M -o "$work/peak" "$program" -d "$sample" -b "$book" \
    -s "$section" --first-paint-quit --timings="$work/timings" >/dev/null 2>&1
  awk -v began="$began" -v peak="$(cat "$work/peak")" '/first_paint_us/ {
    printf "%d %.1f", ($2 - began / 1000) / 1000, peak / 1024 }' "$work/timings"
}

peer() {
  local began
  began=$(date +%s%N)
  taskset -c "$cpus" pdftoppm -scale-to-x "$width" -scale-to-y "$height" -f 1 -l 1 -png \
    "$cover" "$work/page"
  echo $((($(date +%s%N) - began) / 1000000))
}

for pair in $(seq 1 "$pairs"); do
  if [ $((pair % 2)) = 1 ]; then
    program_run=$(ours) peer_run=$(peer)
  else
    peer_run=$(peer) program_run=$(ours)
  fi
  read -r first_paint peak <<<"$program_run"
  awk -v a="$first_paint" -v m="$peak" -v b="$peer_run" 'BEGIN { printf "%d %.1f %d %.2f\n", a, m, b, a / b }'
done
