#!/usr/bin/env bash
# Installs what is missing, builds the test suite with the sanitizers into build-test/ and runs it,
# then builds the libFuzzer targets into build-fuzz/ and runs each for a bounded time.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=common.sh
. "$here/scripts/common.sh"

install_packages "${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen

build="$here/build-test"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DOSTREL_TESTS=ON -DOSTREL_SANITIZE=ON
cmake --build "$build" -j "$(jobs_count)"
cd "$build"
ctest --output-on-failure -j "$(jobs_count)" "$@"
cd "$here"

# The libFuzzer targets, in a build folder of their own, each for a bounded time (scripts/fuzz.sh;
# OSTREL_FUZZ=0 skips them, OSTREL_FUZZ_BUDGET sets the seconds of the whole run).
# The suite fuzzes from a fixed seed, so a slower machine walks a prefix of the same inputs; run
# scripts/fuzz.sh by itself for new ground.
# A crash, leak, sanitizer report or round-trip difference fails the suite; the input is then in
# build-fuzz/found/<target>/.
if [ "${OSTREL_FUZZ:-1}" != 0 ]; then
    OSTREL_FUZZ_SEED=${OSTREL_FUZZ_SEED:-1} bash "$here/scripts/fuzz.sh" "$here/build-fuzz"
fi

# ThreadSanitizer over the transport-stream engine's tests, in a build folder of its own.
tsan="$here/build-test-tsan"
cmake -S "$here" -B "$tsan" -DCMAKE_BUILD_TYPE=Debug -DOSTREL_TESTS=ON -DOSTREL_TSAN=ON
cmake --build "$tsan" -j "$(jobs_count)" --target test_tslib_engine
cd "$tsan"
TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1} \
    ctest --output-on-failure -j "$(jobs_count)" -R '^Engine'
