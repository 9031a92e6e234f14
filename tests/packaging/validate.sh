#!/usr/bin/env bash
# Checks the desktop entry, the AppStream metainfo or the man pages with the
# tool a distribution checks them with. Each kind is its own ctest entry: a
# tool that is not installed makes that entry skipped (exit status 77), never
# passed. scripts/install-deps.sh installs all three.
# Usage: validate.sh desktop FILE | metainfo FILE | man PAGE... | tree ROOT
# (tree: an installed tree, whose metainfo, desktop entry and icons must
# agree with each other)
set -uo pipefail
kind=$1
shift

need() {
    if ! command -v "$1" >/dev/null; then
        echo "$1 is not installed (package $2): skipped"
        exit 77
    fi
}

status=0
case $kind in
desktop)
    need desktop-file-validate desktop-file-utils
    # It reports hints and errors on stdout and exits 0 for hints alone.
    output=$(desktop-file-validate "$1" 2>&1)
    if [ $? -ne 0 ] || [ -n "$output" ]; then
        echo "desktop-file-validate $1:"; echo "$output"; status=1
    fi
    ;;
metainfo)
    need appstreamcli appstream
    # --pedantic reports the smallest issue too; any issue fails.
    output=$(appstreamcli validate --no-net --pedantic --explain "$1" 2>&1)
    if [ $? -ne 0 ] || grep -qE '^[EWIP]: ' <<<"$output"; then
        echo "appstreamcli validate $1:"; echo "$output"; status=1
    fi
    ;;
tree)
    need appstreamcli appstream
    if [ ! -d "$1/usr/share/metainfo" ]; then
        echo "FAIL: no installed tree at $1"; exit 1
    fi
    output=$(appstreamcli validate-tree --no-net --pedantic --explain "$1" 2>&1)
    if [ $? -ne 0 ] || grep -qE '^[EWIP]: ' <<<"$output"; then
        echo "appstreamcli validate-tree $1:"; echo "$output"; status=1
    fi
    ;;
man)
    need groff groff-base
    for page in "$@"; do
        # -ww turns on every warning; -z formats without output.
        output=$(LC_ALL=C.UTF-8 groff -man -K utf8 -ww -z "$page" 2>&1)
        if [ -n "$output" ]; then
            echo "groff $page:"; echo "$output"; status=1
        fi
    done
    ;;
*)
    echo "validate.sh: unknown kind '$kind'" >&2
    exit 2
    ;;
esac
exit $status
