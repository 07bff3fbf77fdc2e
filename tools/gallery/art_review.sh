#!/usr/bin/env bash
# Contact sheets and animated previews of the shipped artwork, as the pet window
# paints it: docs/<dir>/sheet_{light,dark}_{187,238,306}.png and
# docs/<dir>/preview/<action>.gif (25 frames a second, ImageMagick's convert).
#
#   tools/gallery/art_review.sh <build dir> <output dir> [scratch dir]
#
# The scratch dir (default <build dir>/art_review) keeps the single preview
# frames and strip_<action>.png, a frame strip over time per action.
set -euo pipefail
build=$1
out=$2
scratch=${3:-$build/art_review}
root=$(cd "$(dirname "$0")/../.." && pwd)
tool=$build/tools/gallery/nuobobo_art_review
export QT_QPA_PLATFORM=offscreen
mkdir -p "$out/preview" "$scratch"
"$tool" --assets "$root/assets" --out "$out" --sheets
# 256 colours with dithering: half the bytes, no visible change.
for sheet in "$out"/sheet_*.png; do
  convert "$sheet" -dither FloydSteinberg -colors 256 "PNG8:$sheet"
done
"$tool" --assets "$root/assets" --out "$scratch" --previews
for dir in "$scratch"/preview/*/; do
  action=$(basename "$dir")
  convert -delay 4 -loop 0 "$dir"/*.png -fuzz 2% +dither -layers Optimize "$out/preview/$action.gif"
done
