#!/usr/bin/env bash
# Renders the README's gallery with glomeron-render into docs/images/gallery/:
# one row each for the light direction, the Phong exponent, gamma and power,
# and the lens factor. Each line below is one picture: its file name and the
# options it is rendered with, exactly as the README's tables show them.
#
# Then the pictures of "A globe from a world map" into docs/images/world/,
# from NASA's Blue Marble and the city lights of the night side as Debian's
# package xplanet-images installs them,
# with ImageMagick to lay the transparent globe on a colour and to set the
# frames of the turning globe side by side:
#     apt-get install xplanet-images imagemagick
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

# Renders each "name options..." line into FOLDER/name.png.
render_all() {
    local folder=$1
    shift
    mkdir -p "$folder"
    local line words
    for line in "$@"; do
        read -r -a words <<<"$line"
        "$renderer" "${words[@]:1}" "$folder/${words[0]}.png"
        echo "$folder/${words[0]}.png"
    done
}

render_all "$out" "${pictures[@]}"

world=docs/images/world
map=/usr/share/xplanet/images/earth.jpg
if [ ! -r "$map" ] || ! command -v convert >/dev/null; then
    echo "render-gallery.sh: the world-map pictures need $map and ImageMagick:" \
        "apt-get install xplanet-images imagemagick" >&2
    exit 1
fi

globes=(
    "atlantic      --world-map $map --view-longitude -30 --view-latitude 20 --latitude 135 --longitude 40"
    "asia          --world-map $map --view-longitude 100 --view-latitude 30 --latitude 135 --longitude 40"
    "north-pole    --world-map $map --view-latitude 90 --latitude 135 --longitude 40 --phong 0.5"
    "africa-lens   --world-map $map --view-longitude 20 --lens 1 --latitude 160 --longitude 60 --light-color FFF0D0"
)
render_all "$world" "${globes[@]}"

# The first of them again at 512 x 512 with 4 x 4 rays a pixel
"$renderer" --world-map "$map" --view-longitude -30 --view-latitude 20 --latitude 135 --longitude 40 \
    --size 512 --antialias 4 "$world/atlantic-512-antialiased.png"
echo "$world/atlantic-512-antialiased.png"

# Day and night at the December solstice, with Debian's night map of city
# lights, and a day passing over the globe: four frames six hours apart
lights=/usr/share/xplanet/images/night.jpg
"$renderer" --world-map "$map" --night-map "$lights" --sun-time 2026-12-21T16:00Z \
    --view-longitude 40 --view-latitude 30 "$world/solstice.png"
echo "$world/solstice.png"
"$renderer" --world-map "$map" --night-map "$lights" --view-latitude 20 \
    --frames 4 --vary sun-time=2026-06-21T00:00Z/2026-06-21T18:00Z "$world/day-%d.png"
echo "$world"/day-{0..3}.png
# The whole day as a loop, a frame every half hour, lossy to keep the page
# light
"$renderer" --world-map "$map" --night-map "$lights" --view-latitude 20 --frames 48 --cycle \
    --vary sun-time=2026-06-21T00:00Z/2026-06-22T00:00Z --quality 60 "$world/day.webp"
echo "$world/day.webp"

# A transparent globe, and the same laid on a coloured background
"$renderer" --world-map "$map" --view-longitude 140 --view-latitude -20 --latitude 135 --longitude 40 \
    --transparent "$world/pacific-transparent.png"
convert "$world/pacific-transparent.png" -background '#2d5d7b' -flatten -strip "$world/pacific-on-colour.png"
echo "$world/pacific-transparent.png $world/pacific-on-colour.png"

# A turning globe, as the README's command writes it but lossy, to keep the
# page light
"$renderer" --world-map "$map" --view-latitude 15 --latitude 135 --longitude 40 \
    --frames 72 --cycle --vary view-longitude=180:-180 --quality 60 "$world/globe.webp"
echo "$world/globe.webp"
