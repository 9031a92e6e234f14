#!/usr/bin/env bash
# Installs the Debian packages Glomeron builds, tests and runs with, only
# those that are missing, so a second run costs a few milliseconds.
# Usage: scripts/install-deps.sh [--cross] [extra-package ...]
#   --cross  also the arm64 cross compiler and qemu's user-mode emulator,
#            which only .ci/run's cross-machine check needs
set -euo pipefail

cross=()
if [ "${1-}" = --cross ]; then
    shift
    cross=(g++-aarch64-linux-gnu qemu-user)
fi

packages=(
    build-essential cmake ninja-build pkg-config python3
    qt6-base-dev qt6-base-dev-tools libgl-dev libfontconfig-dev libxcb1-dev
    libwebp-dev libgif-dev
    xvfb
    libbenchmark-dev
    desktop-file-utils appstream groff-base lintian
    acl # setfacl and getfacl, for the tests of a replaced file's ACL
    "${cross[@]}"
    "$@"
)

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null) || status=
    if [[ $status != *'install ok installed'* ]]; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
    sudo=sudo
else
    sudo=
fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
