#!/usr/bin/env bash
# Installs the build into a fresh folder, as a package build would, and
# checks that everything a desktop and a user look for is there and works:
# both programs, the desktop entry with its icon and its program, the icons
# at their sizes, the metainfo, the man pages, the sample textures and the
# licence. The installed tree stays in WORK_DIR/root for the AppStream check
# that follows (validate.sh tree).
# Usage: check-install.sh BUILD_DIR WORK_DIR
set -euo pipefail
build_dir=$1
root=$2/root
prefix=$root/usr

rm -rf "$root"
cmake --install "$build_dir" --prefix "$prefix" >/dev/null

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect_file() { [ -f "$prefix/$1" ] || fail "$1 is not installed"; }

for program in glomeron glomeron-render; do
    [ -x "$prefix/bin/$program" ] || fail "bin/$program is not installed as a program"
done
expect_file share/applications/glomeron.desktop
expect_file share/metainfo/org.glomeron.glomeron.metainfo.xml
expect_file share/doc/glomeron/copyright
for texture in grid earth; do
    expect_file share/glomeron/textures/$texture.bmp
done
for page in glomeron glomeron-render; do
    expect_file share/man/man1/$page.1.gz
    gzip -t "$prefix/share/man/man1/$page.1.gz" 2>/dev/null || fail "man1/$page.1.gz is not a gzip file"
    # Read whole before grep looks at it: zcat piped into a grep -q that
    # stops at the first match would end by SIGPIPE, a failure under pipefail.
    text=$(zcat "$prefix/share/man/man1/$page.1.gz" 2>/dev/null) || text=
    if grep -q '@[A-Z_]*@' <<<"$text"; then
        fail "man1/$page.1.gz has an unfilled @VARIABLE@"
    fi
    # The pages name the textures where this install put them.
    if ! grep -qF "$prefix/share/glomeron/textures/" <<<"$text"; then
        fail "man1/$page.1.gz does not name $prefix/share/glomeron/textures/"
    fi
done
expect_file share/doc/glomeron/changelog.gz

# Each hicolor icon is a PNG of the size its folder names.
for size in 16 22 32 48 128 256; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/glomeron.png
    if [ ! -f "$icon" ]; then
        fail "the ${size}x${size} icon is not installed"
        continue
    fi
    actual=$(python3 -c 'import struct, sys
data = open(sys.argv[1], "rb").read(24)
assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
print("%dx%d" % struct.unpack(">II", data[16:24]))' "$icon") || actual="not a PNG"
    [ "$actual" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $actual"
done

# The desktop entry starts an installed program and names an installed icon.
desktop=$prefix/share/applications/glomeron.desktop
if [ -f "$desktop" ]; then
    exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
    icon_name=$(sed -n 's/^Icon=//p' "$desktop")
    [ -x "$prefix/bin/$exec_name" ] || fail "the desktop entry starts '$exec_name', which is not installed"
    [ -f "$prefix/share/icons/hicolor/256x256/apps/$icon_name.png" ] ||
        fail "the desktop entry names icon '$icon_name', which is not installed"
fi

# The licence, MIT, as the metainfo and the Debian copyright file state it.
metainfo=$prefix/share/metainfo/org.glomeron.glomeron.metainfo.xml
if [ -f "$metainfo" ]; then
    grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "the metainfo does not say the project is MIT-licensed"
    grep -q '<metadata_license>CC0-1.0</metadata_license>' "$metainfo" || fail "the metainfo's own licence is not CC0-1.0"
fi
copyright=$prefix/share/doc/glomeron/copyright
if [ -f "$copyright" ]; then
    # Debian calls the MIT licence Expat.
    awk '/^Files: \*$/ { files = 1 } files && /^License: Expat$/ { found = 1 } /^$/ { files = 0 } END { exit !found }' \
        "$copyright" || fail "the copyright file does not license the sources under Expat (MIT)"
    grep -q 'Permission is hereby granted, free of charge' "$copyright" || fail "the copyright file lacks the licence text"
    if grep -qi 'all rights reserved' "$copyright"; then
        fail "the copyright file still reserves all rights"
    fi
fi

# The installed renderer runs from its new place and draws with an installed texture.
if [ -x "$prefix/bin/glomeron-render" ]; then
    "$prefix/bin/glomeron-render" --help >/dev/null || fail "glomeron-render --help failed"
    out=$2/installed-render.bmp
    rm -f "$out"
    if "$prefix/bin/glomeron-render" --texture "$prefix/share/glomeron/textures/earth.bmp" "$out"; then
        [ "$(stat -c %s "$out")" -eq 196662 ] || fail "the installed renderer wrote $(stat -c %s "$out") bytes, not a 256 x 256 bitmap"
    else
        fail "the installed renderer failed to render the installed Earth texture"
    fi
fi

if [ $failures -ne 0 ]; then
    echo "$failures problem(s) with the installed files under $prefix"
    exit 1
fi
echo "installed files under $prefix: all present and working"
