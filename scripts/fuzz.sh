#!/usr/bin/env bash
# Builds the libFuzzer targets (OSTREL_FUZZ, clang) into build-fuzz/ and runs each for a bounded
# time, as many at once as there are cores. Usage: scripts/fuzz.sh [build folder] [target...]
#
# Every target listed in <build>/fuzzers.txt (one line each: name, executable, seed folder) is run:
# first with OSTREL_FUZZ_MAKE_SEEDS, to write the files the library makes, then fuzzed from those,
# from its seed folder in the sources and from the corpus it kept in <build>/corpus/<name>.
# Environment: OSTREL_FUZZ_BUDGET  seconds of wall time for all targets together (default 240),
#              OSTREL_FUZZ_SECONDS seconds for each target (default: the budget shared out, 10-120),
#              OSTREL_FUZZ_SEED    libFuzzer's seed (default: a new one each run).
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
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREL_FUZZ=ON >/dev/null
cmake --build "$build" -j "$(jobs_count)"

mapfile -t targets < <(awk 'NF == 3' "$build/fuzzers.txt")
if [ $# -gt 0 ]; then
    wanted=" $* "
    selected=()
    for line in "${targets[@]}"; do
        name=${line%% *}
        [[ $wanted == *" $name "* ]] && selected+=("$line")
    done
    targets=("${selected[@]}")
fi
count=${#targets[@]}
[ "$count" -gt 0 ] || { echo "fuzz: no targets"; exit 1; }
jobs=$(jobs_count)
[ "$jobs" -le "$count" ] || jobs=$count
budget=${OSTREL_FUZZ_BUDGET:-240}
rounds=$(( (count + jobs - 1) / jobs ))
seconds=${OSTREL_FUZZ_SECONDS:-$(( budget / rounds ))}
[ "$seconds" -ge 10 ] || seconds=10
[ "$seconds" -le 120 ] || seconds=120
echo "fuzz: $count targets, $jobs at a time, $seconds s each"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
# The scratch drives of the checks live in memory where the machine has a tmpfs: five times the runs.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi

run_one() {
    local name=$1 binary=$2 seeds=$3
    local generated="$build/seeds/$name" corpus="$build/corpus/$name" found="$build/found/$name"
    local log="$build/logs/$name.log"
    rm -rf "$generated" "$found"
    mkdir -p "$generated" "$corpus" "$found" "$build/logs"
    OSTREL_FUZZ_MAKE_SEEDS="$generated" "$binary" >"$log" 2>&1 || { echo "fuzz: $name: seeds failed"; return 1; }
    local folders=("$corpus" "$generated")
    [ -d "$seeds" ] && folders+=("$seeds")
    local fixtures="$here/tests/datalib/fuzz/$name"
    [ -d "$fixtures" ] && folders+=("$fixtures")
    local started=$SECONDS
    local seed=()
    [ -n "${OSTREL_FUZZ_SEED:-}" ] && seed=(-seed="$OSTREL_FUZZ_SEED")
    if "$binary" "${seed[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
        -artifact_prefix="$found/" -print_final_stats=1 "${folders[@]}" >>"$log" 2>&1; then
        echo "fuzz: $name passed: $(grep -m1 -o 'stat::number_of_executed_units: [0-9]*' "$log" | awk '{print $2}') runs in $((SECONDS - started)) s"
    else
        echo "fuzz: $name FAILED after $((SECONDS - started)) s; input in $found, log $log"
        grep -E "ERROR|round-trip difference|SUMMARY|runtime error" "$log" | head -5
        return 1
    fi
}

failed=0
running=0
pids=()
for line in "${targets[@]}"; do
    read -r name binary seeds <<<"$line"
    run_one "$name" "$binary" "$seeds" &
    pids+=($!)
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait -n || failed=1
        running=$((running - 1))
    fi
done
while [ "$running" -gt 0 ]; do
    wait -n || failed=1
    running=$((running - 1))
done
if [ "$failed" -ne 0 ]; then
    echo "fuzz: failed"
    exit 1
fi
echo "fuzz: $count passed, 0 failed"
