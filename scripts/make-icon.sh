#!/usr/bin/env bash
# Makes the program's icon: the Earth texture rendered by glomeron-render,
# lit from the upper left, on a transparent background, written as
# packaging/icons/{16x16,22x22,32x32,48x48,128x128,256x256}/glomeron.png.
#
# Needs a built glomeron-render (in build/, or the folder given as
# $BUILD_DIR) and ImageMagick's convert:
#   apt-get install imagemagick
# Usage: scripts/make-icon.sh
set -euo pipefail
cd "$(dirname "$0")/.."
renderer=${BUILD_DIR:-build}/cli/glomeron-render

if ! command -v convert >/dev/null; then
    echo "make-icon.sh: ImageMagick's convert is missing; install: apt-get install imagemagick" >&2
    exit 1
fi
if [ ! -x "$renderer" ]; then
    echo "make-icon.sh: $renderer is not built; run scripts/build.sh first" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$renderer" --texture examples/textures/earth.bmp \
    --latitude 135 --longitude 45 --phong 1 --gamma 1.8 --power 1.4 "$work/sphere.png"

# The renderer hits exactly the pixels whose centre lies within 127.5 of
# (127.5, 127.5) and paints the rest black. Those others become transparent;
# the hit pixels on the rim are faded by how far the disc reaches into them,
# so the edge is smooth without a black fringe.
png_options=(-strip -define png:exclude-chunks=date,time -define png:color-type=6)
convert "$work/sphere.png" -alpha set -channel A \
    -fx 'd = hypot(i - 127.5, j - 127.5); d < 127.5 ? min(1, 128 - d) : 0' +channel \
    "${png_options[@]}" "$work/glomeron-256.png"

for size in 16 22 32 48 128 256; do
    folder=packaging/icons/${size}x${size}
    mkdir -p "$folder"
    # A triangle filter has no negative lobes, so the transparent corners stay
    # exactly transparent after the reduction.
    convert "$work/glomeron-256.png" -filter Triangle -resize "${size}x${size}" \
        "${png_options[@]}" "$folder/glomeron.png"
    echo "$folder/glomeron.png"
done
