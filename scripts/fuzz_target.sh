#!/usr/bin/env bash
# Runs one libFuzzer target for a bounded time; each target's ctest entry in the fuzz build folder
# (fuzz/CMakeLists.txt) calls it. Usage: scripts/fuzz_target.sh name executable seed-folder build-folder
#
# The target first writes the files the library makes (OSTREL_FUZZ_MAKE_SEEDS), then is fuzzed from
# those, from its seed folder in the sources, from its fixtures in tests/datalib/fuzz/<name>/ and
# from the corpus it kept in <build>/corpus/<name>.
# Environment: OSTREL_FUZZ_SECONDS seconds of fuzzing (default 120),
#              OSTREL_FUZZ_SEED    libFuzzer's seed (default 1, so a slower machine walks a prefix of
#                                  the same inputs; 0 takes a new one each run).
# A crash, leak, sanitizer report or round-trip difference fails it; the input is then in
# <build>/found/<name>/ (make it a fixture in tests/datalib/fuzz/<name>/), the log in <build>/logs/.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
name=$1 binary=$2 seeds=$3 build=$4
seconds=${OSTREL_FUZZ_SECONDS:-120}
seed=${OSTREL_FUZZ_SEED:-1}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
# The scratch drives of the checks live in memory where the machine has a tmpfs: five times the runs.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi

generated="$build/seeds/$name" corpus="$build/corpus/$name" found="$build/found/$name"
log="$build/logs/$name.log"
rm -rf "$generated" "$found"
mkdir -p "$generated" "$corpus" "$found" "$build/logs"
OSTREL_FUZZ_MAKE_SEEDS="$generated" "$binary" >"$log" 2>&1 || { echo "fuzz: $name: seeds failed, log $log"; exit 1; }
folders=("$corpus" "$generated")
[ -d "$seeds" ] && folders+=("$seeds")
fixtures="$here/tests/datalib/fuzz/$name"
[ -d "$fixtures" ] && folders+=("$fixtures")
started=$SECONDS
if "$binary" -seed="$seed" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -artifact_prefix="$found/" -print_final_stats=1 "${folders[@]}" >>"$log" 2>&1; then
    echo "fuzz: $name passed: $(grep -m1 -o 'stat::number_of_executed_units: [0-9]*' "$log" | awk '{print $2}') runs in $((SECONDS - started)) s"
else
    echo "fuzz: $name FAILED after $((SECONDS - started)) s; input in $found, log $log"
    grep -E "ERROR|round-trip difference|SUMMARY|runtime error" "$log" | head -5
    exit 1
fi
