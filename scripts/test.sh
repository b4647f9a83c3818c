#!/usr/bin/env bash
# Installs what is missing, builds the test suite with the sanitizers into build-test/ and runs it,
# then builds the libFuzzer targets into build-fuzz/ and runs each for a bounded time by ctest.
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

# The libFuzzer targets, in a build folder of their own: each is a ctest entry there that fuzzes for
# two minutes from a fixed seed (scripts/fuzz_target.sh), so a slower machine walks a prefix of the
# same inputs. A crash, leak, sanitizer report or round-trip difference fails the suite; the input is
# then in build-fuzz/found/<target>/. OSTREL_FUZZ=0 skips them; scripts/fuzz.sh explores afresh.
if [ "${OSTREL_FUZZ:-1}" != 0 ]; then
    build_fuzz "$here/build-fuzz"
    cd "$here/build-fuzz"
    ctest --output-on-failure -j "$(jobs_count)" -L '^fuzz$'
    cd "$here"
fi

# ThreadSanitizer over the transport-stream engine's tests, in a build folder of its own.
tsan="$here/build-test-tsan"
cmake -S "$here" -B "$tsan" -DCMAKE_BUILD_TYPE=Debug -DOSTREL_TESTS=ON -DOSTREL_TSAN=ON
cmake --build "$tsan" -j "$(jobs_count)" --target test_tslib_engine
cd "$tsan"
TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1} \
    ctest --output-on-failure -j "$(jobs_count)" -R '^Engine'
