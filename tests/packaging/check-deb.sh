#!/usr/bin/env bash
# Builds the Debian package with scripts/build-deb.sh into a scratch folder
# and checks what a user's apt would see: the package name, the declared
# library dependencies, the files a desktop needs, under /usr; that both
# programs carry the hardening the package is built with; and that the
# packaged renderer draws the same bytes as the everyday build's. Skipped
# (exit status 77) without dpkg-dev's tools. The package is left in
# WORK_DIR/out for the lint check that follows (check-lintian.sh).
# Usage: check-deb.sh SOURCE_DIR BUILD_DIR WORK_DIR
set -euo pipefail
source_dir=$1
build_dir=$2
work=$3

for tool in dpkg-deb dpkg-shlibdeps dpkg-buildflags readelf; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is not installed (packages dpkg-dev, binutils): skipped"
        exit 77
    fi
done

# The hardened build folder is kept between runs, so a second run rebuilds
# only what changed.
rm -rf "$work/out" "$work/root"
mkdir -p "$work/out"
"$source_dir/scripts/build-deb.sh" "$work/build" "$work/out" >"$work/build-deb.log" 2>&1 || {
    cat "$work/build-deb.log"
    exit 1
}
debs=("$work"/out/glomeron_*.deb)
deb=${debs[0]}
if [ ! -f "$deb" ]; then
    echo "FAIL: scripts/build-deb.sh made no glomeron_*.deb"
    exit 1
fi

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The path of the C library, for the list of the functions it fortifies.
# Every reader of a pipe here reads to the end: one that stopped at the first
# match would end ldconfig by SIGPIPE, which pipefail reports as a failure.
find_libc() {
    ldconfig -p | awk '/libc\.so\.6 .*x86-64/ && path == "" { path = $NF } END { if (path == "") exit 1; print path }'
}

[ "$(dpkg-deb -f "$deb" Package)" = glomeron ] || fail "the package is not called glomeron"
depends=$(dpkg-deb -f "$deb" Depends)
# glomeron-render writes animated WebP and GIF files through these
for library in libqt6core6 libqt6gui6 libqt6widgets6 libstdc++6 libc6 libwebp7 libwebpmux3 libgif7; do
    grep -q "^ *$library\( \|\$\)" <<<"${depends//,/$'\n'}" || fail "Depends does not name $library: $depends"
done

contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
expected=(./usr/bin/glomeron ./usr/bin/glomeron-render
    ./usr/share/applications/glomeron.desktop
    ./usr/share/metainfo/org.glomeron.glomeron.metainfo.xml
    ./usr/share/man/man1/glomeron.1.gz ./usr/share/man/man1/glomeron-render.1.gz
    ./usr/share/doc/glomeron/copyright ./usr/share/doc/glomeron/changelog.gz
    ./usr/share/glomeron/textures/grid.bmp ./usr/share/glomeron/textures/earth.bmp)
for size in 16 22 32 48 128 256; do
    expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/glomeron.png")
done
for file in "${expected[@]}"; do
    grep -qxF "$file" <<<"$contents" || fail "the package lacks $file"
done
outside=$(grep -v -e '^\./usr/' -e '^\./$' <<<"$contents" || true)
[ -z "$outside" ] || fail "the package installs outside /usr: $(head -n 3 <<<"$outside")"

# Each program is position independent, its relocations are read-only and
# bound at start (relro, bindnow), it checks its stack and calls the
# fortified C library functions.
dpkg-deb -x "$deb" "$work/root"
libc=$(find_libc) || {
    echo "FAIL: ldconfig -p names no x86-64 libc.so.6"
    exit 1
}
fortifiable=$(readelf --dyn-syms -W "$libc" | awk '{ print $8 }' | grep -E '^__[a-z0-9_]+_chk@' |
    sed -E 's/@.*//; s/^__//; s/_chk$//' | sort -u)
for program in glomeron glomeron-render; do
    binary=$work/root/usr/bin/$program
    [ -f "$binary" ] || continue
    grep -q 'Type: *DYN' <<<"$(readelf -h "$binary")" || fail "$program is not position independent"
    grep -q 'GNU_RELRO' <<<"$(readelf -lW "$binary")" || fail "$program has no read-only relocations (relro)"
    grep -qE '\(BIND_NOW\)|\(FLAGS_1\).*\bNOW\b' <<<"$(readelf -dW "$binary")" || fail "$program binds its symbols lazily (no bindnow)"
    symbols=$(readelf --dyn-syms -W "$binary")
    grep -q '__stack_chk_fail' <<<"$symbols" || fail "$program has no stack protector"
    # A program that calls a C library function with a fortified variant
    # must call the fortified ones. The mem* family is left out: it stays
    # unfortified wherever the compiler cannot see the object's size, and
    # lintian leaves it out too.
    if ! grep -qE '__[a-z0-9_]+_chk(@|$| )' <<<"$symbols"; then
        imported=$(awk '$7 == "UND" { sub(/@.*/, "", $8); print $8 }' <<<"$symbols" | sort -u)
        unfortified=$(comm -12 <(echo "$imported") <(echo "$fortifiable") | grep -vxE 'mem(cpy|move|set)' || true)
        unfortified=${unfortified//$'\n'/ }
        [ -z "$unfortified" ] || fail "$program calls ${unfortified:0:200} unfortified"
    fi
done

# The packaged renderer draws exactly what the everyday build draws.
renderer=$work/root/usr/bin/glomeron-render
if [ -x "$renderer" ]; then
    options=(--texture "$source_dir/examples/textures/earth.bmp" --latitude 135 --longitude 45 --lens 1.5 --phong 7)
    if "$renderer" "${options[@]}" "$work/packaged.bmp" &&
        "$build_dir/cli/glomeron-render" "${options[@]}" "$work/everyday.bmp"; then
        cmp -s "$work/packaged.bmp" "$work/everyday.bmp" ||
            fail "the packaged glomeron-render draws other bytes than build/cli/glomeron-render"
    else
        fail "glomeron-render failed to render"
    fi
fi

if [ $failures -ne 0 ]; then
    echo "$failures problem(s) with $deb"
    exit 1
fi
echo "$deb: dependencies declared, every file in place, hardened, the same image"
