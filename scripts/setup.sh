#!/usr/bin/env bash
# Installs the Debian packages Vorn needs (when missing) and builds it into build/.
# Usage: scripts/setup.sh [--tests]   (--tests adds what the test suite needs and builds it all;
# without it only the program and vorn-newdb are built, which is what running Vorn takes)
set -euo pipefail
cd "$(dirname "$0")/.."

# qt6-charts-dev and qt6-svg-dev draw and save the reports; Qt Charts' CMake files also ask for
# libqt6opengl6-dev, which --no-install-recommends would leave out. libpq-dev reaches a book on a
# PostgreSQL server; the tests start a server of their own from the postgresql package.
packages=(build-essential cmake qt6-base-dev qt6-base-dev-tools libgl-dev
          libsqlite3-dev sqlite3 libpq-dev pkg-config fonts-dejavu-core fonts-liberation xvfb xauth librsvg2-bin
          qt6-translations-l10n mdbtools-dev qt6-charts-dev qt6-svg-dev
          libqt6opengl6-dev)
if [[ "${1:-}" == "--tests" ]]; then
    packages+=(poppler-utils openbox xdotool xclip x11-utils python3 libbenchmark-dev
               python3-pyatspi at-spi2-core dbus-daemon dbus-x11 imagemagick clang clang-format
               lintian appstream desktop-file-utils mdbtools
               postgresql)
fi

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if (( ${#missing[@]} )); then
    sudo=""
    [[ $(id -u) -eq 0 ]] || sudo="sudo"
    echo "setup: installing ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo > build-configure.log 2>&1 || { cat build-configure.log; exit 1; }
rm -f build-configure.log
if [[ "${1:-}" == "--tests" ]]; then
    cmake --build build -j"$(nproc)"
else
    cmake --build build -j"$(nproc)" --target vorn newdb
fi
