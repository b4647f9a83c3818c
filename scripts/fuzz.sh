#!/usr/bin/env bash
# Builds the libFuzzer targets (OSTREL_FUZZ, clang) into build-fuzz/ and runs their ctest entries,
# as many at once as there are cores. Usage: scripts/fuzz.sh [build folder] [target...]
#
# Each entry runs scripts/fuzz_target.sh for its target. By itself this script explores afresh: a new
# seed each run (the suite, scripts/test.sh, keeps the entries' fixed seed).
# Environment: OSTREL_FUZZ_BUDGET  seconds of wall time for all targets together (default 240),
#              OSTREL_FUZZ_SECONDS seconds for each target (default: the budget shared out, 10-120),
#              OSTREL_FUZZ_SEED    libFuzzer's seed (default 0: a new one each run).
# A crash, leak, sanitizer report or round-trip difference fails the run; the input is then in
# <build>/found/<name>/ (make it a fixture in tests/datalib/fuzz/<name>/).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=common.sh
. "$here/scripts/common.sh"

build=${1:-"$here/build-fuzz"}
shift || true
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac

install_packages "${RUN_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"
build_fuzz "$build"

cd "$build"
select=()
if [ $# -gt 0 ]; then
    pattern=$(printf '|%s' "$@")
    select=(-R "^(${pattern:1})\$")
fi
count=$(ctest -N -L '^fuzz$' "${select[@]}" | awk '/^Total Tests:/ {print $3}')
[ "${count:-0}" -gt 0 ] || { echo "fuzz: no targets"; exit 1; }
jobs=$(jobs_count)
[ "$jobs" -le "$count" ] || jobs=$count
budget=${OSTREL_FUZZ_BUDGET:-240}
rounds=$(( (count + jobs - 1) / jobs ))
seconds=${OSTREL_FUZZ_SECONDS:-$(( budget / rounds ))}
[ "$seconds" -ge 10 ] || seconds=10
[ "$seconds" -le 120 ] || [ -n "${OSTREL_FUZZ_SECONDS:-}" ] || seconds=120
echo "fuzz: $count targets, $jobs at a time, $seconds s each"

export OSTREL_FUZZ_SECONDS=$seconds OSTREL_FUZZ_SEED=${OSTREL_FUZZ_SEED:-0}
ctest -L '^fuzz$' "${select[@]}" -j "$jobs" --timeout $((seconds + 600)) --output-on-failure
