#!/usr/bin/env bash
# Renders the README's gallery with glomeron-render into docs/images/gallery/:
# one row each for the light direction, the Phong exponent, gamma and power,
# and the lens factor. Each line below is one picture: its file name and the
# options it is rendered with, exactly as the README's tables show them.
#
# Needs a built glomeron-render (in build/, or the folder given as $BUILD_DIR).
# Usage: scripts/render-gallery.sh
set -euo pipefail
cd "$(dirname "$0")/.."
renderer=${BUILD_DIR:-build}/cli/glomeron-render
out=docs/images/gallery
earth=examples/textures/earth.bmp
grid=examples/textures/grid.bmp

if [ ! -x "$renderer" ]; then
    echo "render-gallery.sh: $renderer is not built; run scripts/build.sh first" >&2
    exit 1
fi

pictures=(
    "light-front       --texture $earth"
    "light-upper-left  --texture $earth --latitude 135 --longitude 45"
    "light-right-warm  --texture $earth --latitude -90 --longitude 60 --light-color FFC080"
    "light-behind      --texture $earth --latitude 180 --longitude 100"
    "phong-0           --texture $grid --latitude 135 --longitude 45 --phong 0"
    "phong-1           --texture $grid --latitude 135 --longitude 45 --phong 1"
    "phong-5           --texture $grid --latitude 135 --longitude 45 --phong 5"
    "phong-30          --texture $grid --latitude 135 --longitude 45 --phong 30"
    "gamma-0.5         --texture $earth --latitude 135 --longitude 45 --gamma 0.5"
    "gamma-2           --texture $earth --latitude 135 --longitude 45 --gamma 2"
    "power-2           --texture $earth --latitude 135 --longitude 45 --power 2"
    "power-3-gamma-5   --texture $earth --latitude 135 --longitude 45 --power 3 --gamma 5"
    "orthographic      --texture $grid --latitude 135 --longitude 45"
    "lens-1            --texture $grid --latitude 135 --longitude 45 --lens 1"
    "lens-0.25         --texture $grid --latitude 135 --longitude 45 --lens 0.25"
    "lens-0.01         --texture $grid --latitude 135 --longitude 45 --lens 0.01"
)

mkdir -p "$out"
for picture in "${pictures[@]}"; do
    read -r -a words <<<"$picture"
    "$renderer" "${words[@]:1}" "$out/${words[0]}.png"
    echo "$out/${words[0]}.png"
done
