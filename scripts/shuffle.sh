#!/usr/bin/env bash
# Runs every test executable of a built test folder once with its tests in a random order, three
# times over, so that a test that leans on what another left behind shows up. Usage:
#   scripts/shuffle.sh [build folder] [executable...]
# The build folder defaults to build-test/ (as scripts/test.sh builds it); the executables default
# to all of them that are built. OSTREL_SHUFFLE_SEED repeats a run's order (the seed each run used
# is printed; 0, the default, takes a new one). Fails when any executable fails, after all ran.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

build=${1:-"$here/build-test"}
shift || true
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
    names=(test_datalib test_models test_views test_app test_resources test_tslib test_tslib_engine)
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen

seed=${OSTREL_SHUFFLE_SEED:-0}
if [ "$seed" = 0 ]; then
    seed=$(( (RANDOM << 15 | RANDOM) % 99999 + 1 ))
fi

failed=()
ran=0
for name in "${names[@]}"; do
    program="$build/tests/$name"
    if [ ! -x "$program" ]; then
        echo "shuffle: $name is not built, left out"
        continue
    fi
    ran=$((ran + 1))
    echo "shuffle: $name --gtest_shuffle --gtest_repeat=3 --gtest_random_seed=$seed"
    log=$(mktemp)
    # The tests' own folder, as ctest runs them (fixtures are found relative to it).
    if (cd "$build/tests" && "$program" --gtest_shuffle --gtest_repeat=3 --gtest_random_seed="$seed" \
            --gtest_brief=1 >"$log" 2>&1); then
        echo "shuffle: $name passed"
    else
        failed+=("$name")
        grep -E '^\[  FAILED  \]|Failure$|ERROR: |runtime error' "$log" | sort | uniq -c | head -40
        echo "shuffle: $name FAILED (OSTREL_SHUFFLE_SEED=$seed to repeat; the whole log: $log)"
        continue
    fi
    rm -f "$log"
done

if [ "$ran" = 0 ]; then
    echo "shuffle: no test executable in $build/tests"
    exit 1
fi
if [ ${#failed[@]} -gt 0 ]; then
    echo "shuffle: failed: ${failed[*]}"
    exit 1
fi
echo "shuffle: all passed in a shuffled order (seed $seed)"
