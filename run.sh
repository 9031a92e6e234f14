#!/usr/bin/env bash
# Installs what is missing, builds in build/ and starts the Glomeron window.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
# Only the window program and what it needs: the tests and benchmarks wait
# for ./test.sh
BUILD_TARGET=glomeron scripts/build.sh
if [ ! -x build/app/glomeron ]; then
    echo "run.sh: the window program is not built yet (build/app/glomeron is missing)." >&2
    exit 1
fi
exec build/app/glomeron "$@"
