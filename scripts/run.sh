#!/usr/bin/env bash
# Installs what is missing, builds into build/ and starts the program.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=common.sh
. "$here/scripts/common.sh"

install_packages "${RUN_PACKAGES[@]}"

cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$here/build" -j "$(jobs_count)"

program="$here/build/app/qx410sync"
if [ ! -x "$program" ]; then
    echo "Built the libraries; there is no program to start yet."
    exit 0
fi
# The installation record beside the executable; -r leaves an existing one alone.
if [ ! -f "$(dirname "$program")/settings.dat" ]; then
    "$program" -r
fi
exec "$program" "$@"
