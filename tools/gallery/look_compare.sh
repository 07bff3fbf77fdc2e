#!/usr/bin/env bash
# Compares the pet window's pictures from two builds of the renderer, frame
# by frame (nuobobo_look_frames, over one and the same artwork): for every
# moment the number of pixels that differ by more than 10 % in the bubble
# band, the sprite and the shadow band, and the largest difference; and,
# for looking at, 3x zoomed crops of the bubble, the outline of the head and
# the shadow, the older picture above the newer one.
#
#   tools/gallery/look_compare.sh OLD_BUILD NEW_BUILD OUT_DIR [height=238]
#
# Both builds need tools/gallery/nuobobo_look_frames (for an older commit,
# copy look_frames.cpp and its two CMake lines in and build that target).
set -euo pipefail
old_build=$1
new_build=$2
out=$3
height=${4:-238}
root=$(cd "$(dirname "$0")/../.." && pwd)
for build in "$old_build" "$new_build"; do
  [[ -x $build/tools/gallery/nuobobo_look_frames ]] || {
    echo "look_compare.sh: $build/tools/gallery/nuobobo_look_frames is not built" >&2
    exit 1
  }
done
mkdir -p "$out/old" "$out/new" "$out/zoom"
"$old_build/tools/gallery/nuobobo_look_frames" --assets "$root/assets" --out "$out/old" --height "$height" >/dev/null
"$new_build/tools/gallery/nuobobo_look_frames" --assets "$root/assets" --out "$out/new" --height "$height" >/dev/null

# Pixels off by more than 10 % within a band of rows ("WxH+X+Y").
differing() {
  convert "$out/old/$1" -crop "$2" +repage "$out/a.png"
  convert "$out/new/$1" -crop "$2" +repage "$out/b.png"
  compare -metric AE -fuzz 10% "$out/a.png" "$out/b.png" null: 2>&1 || true
}

width=$(identify -format '%w' "$out/old/idle_0000.png")
tall=$(identify -format '%h' "$out/old/idle_0000.png")
bubble="${width}x72+0+0"
sprite="${width}x$((tall - 98))+0+72"
shadow="${width}x26+0+$((tall - 26))"
printf '%-16s %8s %8s %8s %8s\n' frame bubble sprite shadow largest >"$out/summary.txt"
for file in "$out"/old/*.png; do
  name=$(basename "$file")
  largest=$(compare -metric PAE "$file" "$out/new/$name" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p' || true)
  printf '%-16s %8s %8s %8s %8s\n' "${name%.png}" "$(differing "$name" "$bubble")" \
    "$(differing "$name" "$sprite")" "$(differing "$name" "$shadow")" "${largest:-0}" >>"$out/summary.txt"
done
rm -f "$out/a.png" "$out/b.png"

# Older above newer, on a light desktop, three times as large.
zoom() {
  for side in old new; do
    convert "$out/$side/$1" -background '#eef1f5' -flatten -crop "$2" +repage -filter point -resize 300% \
      "$out/zoom/$side.png"
  done
  convert "$out/zoom/old.png" "$out/zoom/new.png" -append "$out/zoom/$3"
  rm -f "$out/zoom/old.png" "$out/zoom/new.png"
}
zoom talk_1000.png "$bubble" bubble_talk.png
zoom think_1000.png "$bubble" bubble_inner.png
zoom long_0260.png "${width}x80+0+0" bubble_two_lines.png
for moment in idle_0700 idle_1500 walk_1000 hop_0060; do
  zoom "$moment.png" "${width}x90+0+72" "outline_$moment.png"
done
zoom idle_1500.png "${width}x40+0+$((tall - 40))" shadow_idle.png
cat "$out/summary.txt"
echo "crops in $out/zoom"
