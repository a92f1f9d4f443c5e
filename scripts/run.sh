#!/usr/bin/env bash
# Sets Vorn up, makes a fresh INVENTORY.MDB in the working folder when there is none, and starts
# the program there. Without a display it starts a virtual one (Xvfb) and says so.
# VORN_BUILD_DIR names a build made already (the tests run this script on theirs): then nothing is
# installed or built.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${VORN_BUILD_DIR:-}"
if [[ -z "$build" ]]; then
    "$here/scripts/setup.sh"
    build="$here/build"
fi

if [[ ! -e INVENTORY.MDB ]]; then
    "$build/tools/newdb/newdb" INVENTORY.MDB
fi

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "run: no display found; starting Vorn on a virtual X display (Xvfb): it runs, but nothing shows here."
    echo "run: scripts/screenshots.sh shows what its windows look like."
    exec xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24" "$build/src/app/vorn"
fi
exec "$build/src/app/vorn"
