#!/usr/bin/env bash
# Takes the README's screenshot of the real window after a render: starts
# glomeron on a virtual X server, loads the Earth texture through the
# "load texture" dialog, turns the light up and to the left, presses
# "start rendering" and saves the window as docs/images/window.png.
#
# Needs a built glomeron (in build/, or the folder given as $BUILD_DIR) and:
#   apt-get install xvfb xdotool x11-utils imagemagick
# Usage: scripts/screenshot.sh [OUTPUT.png]
set -euo pipefail
cd "$(dirname "$0")/.."
program=${BUILD_DIR:-build}/app/glomeron
output=${1:-docs/images/window.png}
texture=$PWD/examples/textures/earth.bmp

for tool in Xvfb xdotool xwininfo import; do
    if ! command -v "$tool" >/dev/null; then
        echo "screenshot.sh: $tool is missing; install: apt-get install xvfb xdotool x11-utils imagemagick" >&2
        exit 1
    fi
done
if [ ! -x "$program" ]; then
    echo "screenshot.sh: $program is not built; run scripts/build.sh first" >&2
    exit 1
fi

work=$(mktemp -d)
xvfb_pid=
program_pid=
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# Let Xvfb choose a free display and report it.
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 50); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
if [ ! -s "$work/display" ]; then
    echo "screenshot.sh: Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi
export DISPLAY=:$(cat "$work/display")
export XDG_RUNTIME_DIR=$work
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

"$program" >"$work/glomeron.log" 2>&1 &
program_pid=$!

# Waits until a top-level window with this exact title is mapped, and prints its id.
wait_for_window() {
    local title=$1 id
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null) || true
        id=${id%%$'\n'*}
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    echo "screenshot.sh: no window titled '$title' appeared" >&2
    cat "$work/glomeron.log" >&2
    return 1
}

# Waits until no visible window has this title any more.
wait_for_close() {
    for _ in $(seq 100); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    echo "screenshot.sh: the window '$1' did not close" >&2
    return 1
}

# Clicks at (x, y) in pixels inside the window's client area.
click() {
    xdotool mousemove --window "$window" "$1" "$2" click 1
    sleep 0.2
}

window=$(wait_for_window Glomeron)
sleep 0.5

# "load texture" (left 2760, top 4080, 1215 x 375 twips, at 15 twips a pixel),
# then the file name into the open dialog.
click 224 284
wait_for_window Open >/dev/null
sleep 0.3
xdotool type --delay 2 "$texture"
xdotool key Return
wait_for_close Open

# Latitude 135 (three page steps of 45 in the right part of its trough) and
# longitude 45 (one): the light comes from the upper left, 45 degrees off the
# line of sight.
for _ in 1 2 3; do click 510 336; done
click 510 360

# "start rendering" (left 1440, top 4080), then wait for the pass to end.
click 136 284
sleep 3

mkdir -p "$(dirname "$output")"
import -window "$window" -strip -define png:exclude-chunks=date,time "$output"
echo "$output"
