#!/usr/bin/env bash
# Checks the desktop entry, the AppStream metainfo and the man pages with
# the tools a distribution checks them with. A validator that is not
# installed is skipped (exit status 77) rather than taken as a pass.
# Usage: validate.sh DESKTOP_FILE METAINFO_FILE MAN_PAGE...
set -uo pipefail
desktop=$1
metainfo=$2
shift 2

status=0
ran=0
if command -v desktop-file-validate >/dev/null; then
    ran=1
    output=$(desktop-file-validate "$desktop" 2>&1)
    # It reports hints and errors on stdout and exits 0 for hints alone.
    if [ $? -ne 0 ] || [ -n "$output" ]; then
        echo "desktop-file-validate $desktop:"; echo "$output"; status=1
    fi
else
    echo "desktop-file-validate is not installed (package desktop-file-utils): skipped"
fi
if command -v appstreamcli >/dev/null; then
    ran=1
    if ! appstreamcli validate --no-net --pedantic --explain "$metainfo"; then
        status=1
    fi
else
    echo "appstreamcli is not installed (package appstream): skipped"
fi
if command -v groff >/dev/null; then
    ran=1
    for page in "$@"; do
        # -ww turns on every warning; -z formats without output.
        output=$(LC_ALL=C.UTF-8 groff -man -K utf8 -ww -z "$page" 2>&1)
        if [ -n "$output" ]; then
            echo "groff $page:"; echo "$output"; status=1
        fi
    done
else
    echo "groff is not installed (package groff-base): skipped"
fi
if [ $status -eq 0 ] && [ $ran -eq 0 ]; then
    exit 77
fi
exit $status
