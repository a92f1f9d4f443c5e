#!/usr/bin/env bash
# Builds the Debian package and its -dbgsym package from a built tree (as the README's install
# section does, into a folder of its own) and checks them with the tools Debian and the software
# centres use: lintian, appstreamcli and desktop-file-validate, each failing on any error or
# warning. Then: the binaries are stripped and their debug information is in the -dbgsym package
# (made where the build has debug information: RelWithDebInfo, the default, or Debug),
# the icons have their sizes, and the packaged programs answer --version without a display.
# Usage: check_package.sh BUILD_DIR
set -euo pipefail

build="$1"
for tool in cpack lintian appstreamcli desktop-file-validate dpkg-deb readelf file; do
    if ! command -v "$tool" > /dev/null; then
        echo "package: $tool is not installed (scripts/setup.sh --tests installs it)"
        exit 1
    fi
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "package: FAIL: $*"
    failures=$((failures + 1))
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" > "$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; exit 1; }
deb="$(ls "$work"/vorn_*_amd64.deb)"
echo "package: $(basename "$deb") $(stat -c %s "$deb") bytes, $(dpkg-deb -f "$deb" Installed-Size) KB installed"
# The debug information goes to a -dbgsym package only where the build has any.
build_type="$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")"
ddeb=""
if grep -q 'CPACK_DEBIAN_DEBUGINFO_PACKAGE "ON"' "$build/CPackConfig.cmake"; then
    ddeb="$(ls "$work"/vorn-dbgsym_*_amd64.ddeb)"
    echo "package: $(basename "$ddeb") $(stat -c %s "$ddeb") bytes"
else
    echo "package: a ${build_type:-default} build has no debug information, so no -dbgsym package is made" \
        "and its checks are skipped (a RelWithDebInfo or Debug build makes one)"
fi

echo "package: $(lintian --version)"
for package in "$deb" $ddeb; do
    report="$(lintian --fail-on error,warning "$package" 2>&1)" || fail "lintian reports errors or warnings"
    grep -v "running with root privileges" <<< "$report" || true
done

root="$work/root"
dpkg-deb -x "$deb" "$root"
[[ -z "$ddeb" ]] || dpkg-deb -x "$ddeb" "$work/dbgsym"

metainfo=("$root"/usr/share/metainfo/*.metainfo.xml)
[[ -f "${metainfo[0]}" ]] || fail "no AppStream metainfo in /usr/share/metainfo"
# Offline: the screenshot addresses are checked for their form, not fetched.
appstreamcli validate --no-net --strict "${metainfo[@]}" || fail "appstreamcli validate"
# The whole installed tree: the launchable desktop entry and the icons the metainfo names.
appstreamcli validate-tree --no-net --strict "$root" > "$work/tree.log" 2>&1 ||
    { cat "$work/tree.log"; fail "appstreamcli validate-tree"; }

entry="$root/usr/share/applications/vorn.desktop"
report="$(desktop-file-validate "$entry" 2>&1)" || fail "desktop-file-validate"
[[ -z "$report" ]] || fail "desktop-file-validate: $report"

for program in vorn vorn-newdb; do
    binary="$root/usr/bin/$program"
    file -b "$binary" | grep -q ", stripped" || fail "$program is not stripped"
    if [[ -n "$ddeb" ]]; then
        id="$(readelf -n "$binary" | sed -n 's/.*Build ID: *//p')"
        debug="$work/dbgsym/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug"
        [[ -n "$id" && -f "$debug" ]] || fail "$program: no debug file for build id '$id' in the dbgsym package"
        if [[ -f "$debug" ]] && ! readelf -S "$debug" 2> /dev/null | grep -q debug_info; then
            fail "$program: debug file without .debug_info"
        fi
    fi
    version="$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$binary" --version)" ||
        fail "$program --version failed"
    [[ "$version" == "$program 1.0" ]] || fail "$program --version said '$version'"
done

for size in 48 64 128 256; do
    file -b "$root/usr/share/icons/hicolor/${size}x${size}/apps/vorn.png" | grep -q "PNG image data, $size x $size," ||
        fail "no $size px PNG icon"
done

if ((failures)); then
    echo "package: $failures failed"
    exit 1
fi
echo "package: lintian, appstreamcli validate, desktop-file-validate clean; stripped${ddeb:+, dbgsym}, icons, --version"
