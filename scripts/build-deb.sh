#!/usr/bin/env bash
# Builds the Debian package as Debian builds its own: in a folder of its own
# (build-deb/, or the first argument), without the tests, with the compiler
# and linker flags that dpkg-buildflags gives for hardening=+all (stack
# protector, fortified C library calls, relocations read-only and bound at
# start), and packs it with CPack into the second argument (default: the
# build folder). The everyday build in build/ keeps the plain flags, so the
# benchmarks measure what they always measured.
# Needs dpkg-dev (dpkg-buildflags, dpkg-shlibdeps), which scripts/install-deps.sh installs.
# Usage: scripts/build-deb.sh [BUILD_DIR [OUT_DIR]]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-deb}
out_dir=${2:-$build_dir}

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags=$(dpkg-buildflags --get CPPFLAGS)
cxxflags=$(dpkg-buildflags --get CXXFLAGS)
ldflags=$(dpkg-buildflags --get LDFLAGS)

# CMake reads no CPPFLAGS: the preprocessor flags go with the compiler's.
# The build type None adds nothing of its own to these flags.
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF \
    -DCMAKE_CXX_FLAGS="$cppflags $cxxflags" \
    -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
    -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" \
    -DCMAKE_STRIP="$PWD/scripts/debian-strip.sh" >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"
mkdir -p "$out_dir"
rm -f "$out_dir"/glomeron_*.deb
cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$out_dir" >/dev/null
ls "$out_dir"/glomeron_*.deb
