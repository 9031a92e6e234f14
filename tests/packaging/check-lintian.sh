#!/usr/bin/env bash
# Lints the package that check-deb.sh built, info tags included (lintian -I:
# the hardening tags are info tags). Any error, warning or info tag fails.
# Skipped (exit status 77) without lintian, which scripts/install-deps.sh
# installs.
# Usage: check-lintian.sh DEB_FOLDER
set -uo pipefail
if ! command -v lintian >/dev/null; then
    echo "lintian is not installed (package lintian): skipped"
    exit 77
fi
debs=("$1"/glomeron_*.deb)
deb=${debs[0]}
if [ ! -f "$deb" ]; then
    echo "FAIL: no package in $1 to lint"
    exit 1
fi
output=$(lintian --display-info --tag-display-limit 0 "$deb" 2>&1)
status=$?
tags=$(grep -E '^[EWI]: ' <<<"$output")
if [ $status -ne 0 ] || [ -n "$tags" ]; then
    echo "lintian $deb (exit status $status):"
    echo "$output"
    exit 1
fi
echo "$deb: lintian reports no error, warning or info tag"
