#!/bin/sh
# Renders page 1 of the first 20 files of the shared corpus (by name, without
# ContentStreamCycleType3insideType3.pdf, on which mutool draw does not end) at 150 dpi, one
# process a file, with one renderer: the loop whose whole CPU time the render figures compare.
#
#   bench/render_first_pages.sh ours build-bench/tools/render_page
#   bench/render_first_pages.sh mutool
#   bench/render_first_pages.sh pdftoppm
#
# CORPUS (default /work/shared/corpus/pdf) names the folder, OUT (default a new temporary
# folder) where the pictures go.
set -eu
renderer=$1
corpus=${CORPUS:-/work/shared/corpus/pdf}
out=${OUT:-$(mktemp -d)}
ls "$corpus" | grep '\.pdf$' | grep -v '^ContentStreamCycleType3insideType3\.pdf$' | head -n 20 |
while read -r name; do
  file=$corpus/$name
  case $renderer in
    ours) "$2" "$file" 1 150 "$out/ours.ppm" >/dev/null 2>&1 || true ;;
    mutool) mutool draw -q -r 150 -o "$out/mutool.ppm" "$file" 1 >/dev/null 2>&1 || true ;;
    pdftoppm) pdftoppm -r 150 -f 1 -l 1 -singlefile "$file" "$out/pdftoppm" >/dev/null 2>&1 || true ;;
    *) echo "usage: $0 ours RENDER_PAGE | mutool | pdftoppm" >&2; exit 2 ;;
  esac
done
[ -n "${OUT:-}" ] || rm -rf "$out"
