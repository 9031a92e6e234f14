#!/usr/bin/env bash
# Runs the cross-machine driver built for this machine and the one built for
# arm64 (under qemu's user-mode emulator) and compares what they print, row
# by row: every row that differs, or that only one of them printed, is named.
# Exits 1 on any difference or failure, 77 when the arm64 driver or qemu is
# missing or older than the sources it is built from (the check cannot run
# as it stands), 0 when both printed the same rows.
# Usage: scripts/crosscheck.sh NATIVE_DRIVER ARM64_DRIVER
set -euo pipefail
if [ $# -ne 2 ]; then
    echo "usage: $0 NATIVE_DRIVER ARM64_DRIVER" >&2
    exit 2
fi
native_driver=$1
arm64_driver=$2

if [ ! -x "$arm64_driver" ]; then
    echo "crosscheck: skipped: no arm64 driver at $arm64_driver (.ci/run builds it in build-arm64)"
    exit 77
fi
# A source changed since the arm64 driver was built: it draws an older pass
sources=$(dirname "$0")/..
newer=$(find "$sources/kernel" "$sources/pixels" "$sources/render" "$sources/tests/crosscheck" \
    \( -name '*.cpp' -o -name '*.h' \) -newer "$arm64_driver" -print -quit)
if [ -n "$newer" ]; then
    echo "crosscheck: skipped: $newer changed since $arm64_driver was built; build build-arm64 again (see .ci/run)"
    exit 77
fi
qemu=$(command -v qemu-aarch64 || command -v qemu-aarch64-static || true)
if [ -z "$qemu" ]; then
    echo "crosscheck: skipped: qemu-aarch64 is not installed (scripts/install-deps.sh --cross)"
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$native_driver" >"$work/native" || { echo "crosscheck: the $(uname -m) driver failed" >&2; exit 1; }
"$qemu" "$arm64_driver" >"$work/arm64" || { echo "crosscheck: the arm64 driver failed under qemu" >&2; exit 1; }

# Join the two outputs by row name; each side's digest or "missing"
if ! awk -v here="$(uname -m)" '
    FNR == NR { native[$1] = $2; order[++count] = $1; next }
    { arm64[$1] = $2; if (!($1 in native)) order[++count] = $1 }
    END {
        failed = 0
        for (i = 1; i <= count; ++i) {
            name = order[i]
            a = (name in native) ? native[name] : "missing"
            b = (name in arm64) ? arm64[name] : "missing"
            if (a != b) {
                printf "crosscheck: case %s differs: %s %s, arm64 %s\n", name, here, a, b
                failed = 1
            }
        }
        if (count == 0) {
            print "crosscheck: neither driver printed a row"
            failed = 1
        }
        if (!failed)
            printf "crosscheck: %d cases, the same bytes on %s and arm64\n", count, here
        exit failed
    }' "$work/native" "$work/arm64"; then
    exit 1
fi
