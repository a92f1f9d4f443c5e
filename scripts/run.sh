#!/usr/bin/env bash
# Sets Vorn up, makes a fresh INVENTORY.MDB in the working folder when there is none, and starts
# the program there. Without a display it starts a virtual one (Xvfb) and says so.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/setup.sh"

if [[ ! -e INVENTORY.MDB ]]; then
    "$here/build/tools/newdb/newdb" INVENTORY.MDB
fi

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "run: no display found; starting Vorn on a virtual X display (Xvfb): it runs, but nothing shows here."
    echo "run: scripts/screenshots.sh shows what its windows look like."
    exec xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24" "$here/build/src/app/vorn"
fi
exec "$here/build/src/app/vorn"
