#!/usr/bin/env bash
# Configures and builds Glomeron in build/ (or the folder given as $BUILD_DIR).
# $BUILD_TARGET builds just that target and what it needs (default: all).
# Usage: scripts/build.sh [extra cmake options]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
# A folder configured before is configured again only for new options:
# Ninja runs CMake itself when a CMakeLists.txt has changed.
if [ $# -gt 0 ] || [ ! -f "$build_dir/build.ninja" ]; then
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
fi
if [ -n "${BUILD_TARGET:-}" ]; then
    cmake --build "$build_dir" --parallel "$(nproc)" --target "$BUILD_TARGET"
else
    cmake --build "$build_dir" --parallel "$(nproc)"
fi
