#!/usr/bin/env bash
# Installs what is missing, builds into build/ and starts the program.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=common.sh
. "$here/scripts/common.sh"

if [ "$(id -u)" != 0 ]; then
    echo "Run this as root: it installs the Debian packages the program needs." >&2
    exit 1
fi
echo "== Checking the packages the program needs"
install_packages "${RUN_PACKAGES[@]}"

echo "== Building into build/ (the first build takes about two minutes on two cores)"
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$here/build" -j "$(jobs_count)"

program="$here/build/app/qx410sync"
if [ ! -x "$program" ]; then
    echo "Built the libraries; there is no program to start yet."
    exit 0
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "Built $program; there is no display to show it on (set DISPLAY)." >&2
    exit 1
fi
# The installation record beside the executable; -r leaves an existing one alone.
if [ ! -f "$(dirname "$program")/settings.dat" ]; then
    "$program" -r
fi
echo "== Starting $program"
exec "$program" "$@"
