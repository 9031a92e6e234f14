#!/usr/bin/env bash
# Installs what is missing, builds in build/ and runs the everyday tests
# through ctest: every test but the exhaustive checks of the pass's shortcuts
# (label "exhaustive") and the Debian package build (label "package"), which
# take minutes. --all runs those too, after the others, one at a time.
# Other arguments go to CMake (scripts/build.sh), e.g. -DGLOMERON_WERROR=ON.
# The exit status is ctest's.
# Usage: ./test.sh [--all] [cmake options]
set -euo pipefail
cd "$(dirname "$0")"
all=false
cmake_options=()
for argument in "$@"; do
    case $argument in
    --all) all=true ;;
    *) cmake_options+=("$argument") ;;
    esac
done
scripts/install-deps.sh
scripts/build.sh "${cmake_options[@]}"
cd build
status=0
ctest --output-on-failure --parallel "$(nproc)" -LE 'exhaustive|package' || status=$?
if $all; then
    ctest --output-on-failure --parallel "$(nproc)" -L 'exhaustive|package' || status=$?
fi
exit $status
