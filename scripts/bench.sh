#!/usr/bin/env bash
# Installs what the benchmarks need (their peers among it), builds them in Release into build-bench/
# and runs each. The benchmark-only packages are installed here, never by CI or the program.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=common.sh
. "$here/scripts/common.sh"

# fusefat, fuse3, dosfstools and mtools serve and fill the FAT32 sticks of the stick rows; Xvfb
# gives the style-change benchmark a real X display.
BENCH_PACKAGES=(libbenchmark-dev libdvbpsi-dev ffmpeg rsync fusefat fuse3 dosfstools mtools xvfb xauth)
install_packages "${RUN_PACKAGES[@]}" "${BENCH_PACKAGES[@]}"

build="$here/build-bench"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DOSTREL_BENCH=ON
cmake --build "$build" -j "$(jobs_count)"
export QT_QPA_PLATFORM=offscreen
for bench in "$build"/bench/bench_*; do
    [ -x "$bench" ] || continue
    echo "== $(basename "$bench")"
    if [ "$(basename "$bench")" = bench_restyle ]; then
        # Repaints and polish as a desktop makes them: on an X server of its own.
        xvfb-run -a -s "-screen 0 1920x1080x24" env QT_QPA_PLATFORM=xcb "$bench" "$@"
    else
        "$bench" "$@"
    fi
done
