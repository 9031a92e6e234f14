#!/usr/bin/env bash
# Installs what is missing, builds in build/ and runs every test through ctest.
# The exit status is ctest's.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh
cd build
ctest --output-on-failure --parallel "$(nproc)"
