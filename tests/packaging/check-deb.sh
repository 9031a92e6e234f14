#!/usr/bin/env bash
# Builds the Debian package into a scratch folder and checks what a user's
# apt would see: the package name, the declared library dependencies, and the
# files a desktop needs, under /usr. If lintian is installed, it must report
# no error and no warning. Skipped (exit status 77) without dpkg-dev's tools.
# Usage: check-deb.sh BUILD_DIR WORK_DIR
set -euo pipefail
build_dir=$1
work=$2

for tool in dpkg-deb dpkg-shlibdeps; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is not installed (package dpkg-dev): skipped"
        exit 77
    fi
done

rm -rf "$work"
mkdir -p "$work"
cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log"
    exit 1
}
debs=("$work"/glomeron_*.deb)
deb=${debs[0]}
if [ ! -f "$deb" ]; then
    echo "FAIL: cpack made no glomeron_*.deb"
    exit 1
fi

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

[ "$(dpkg-deb -f "$deb" Package)" = glomeron ] || fail "the package is not called glomeron"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6core6 libqt6gui6 libqt6widgets6 libstdc++6 libc6; do
    tr ',' '\n' <<<"$depends" | grep -q "^ *$library\( \|\$\)" || fail "Depends does not name $library: $depends"
done

contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
for file in ./usr/bin/glomeron ./usr/bin/glomeron-render \
        ./usr/share/applications/glomeron.desktop \
        ./usr/share/metainfo/org.glomeron.glomeron.metainfo.xml \
        ./usr/share/icons/hicolor/48x48/apps/glomeron.png \
        ./usr/share/icons/hicolor/128x128/apps/glomeron.png \
        ./usr/share/icons/hicolor/256x256/apps/glomeron.png \
        ./usr/share/man/man1/glomeron.1.gz ./usr/share/man/man1/glomeron-render.1.gz \
        ./usr/share/doc/glomeron/copyright ./usr/share/doc/glomeron/changelog.gz \
        ./usr/share/glomeron/textures/grid.bmp ./usr/share/glomeron/textures/earth.bmp; do
    grep -qxF "$file" <<<"$contents" || fail "the package lacks $file"
done
if grep -v '^\./usr/' <<<"$contents" | grep -qv '^\./$'; then
    fail "the package installs outside /usr: $(grep -v '^\./usr/' <<<"$contents" | grep -v '^\./$' | head -n 3)"
fi

if command -v lintian >/dev/null; then
    # Errors and warnings only; info tags (hardening hints) follow the build flags.
    report=$(lintian "$deb" 2>/dev/null | grep -E '^[EW]:' || true)
    [ -z "$report" ] || fail "lintian: $report"
else
    echo "lintian is not installed: the package was not linted"
fi

if [ $failures -ne 0 ]; then
    echo "$failures problem(s) with $deb"
    exit 1
fi
echo "$deb: dependencies declared, every file in place"
