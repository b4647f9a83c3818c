#!/usr/bin/env bash
# Builds test_views without the sanitizers into build-valgrind/ (or the folder given) and runs the
# context-menu tests under valgrind. The sanitizers do not see a write into freed memory that Qt's
# own code makes (a menu deleted while its click is still being handled); valgrind does. Without
# valgrind installed the script says so and ends with 0.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=common.sh
. "$here/scripts/common.sh"

if ! command -v valgrind >/dev/null 2>&1; then
    echo "valgrind is not installed: the context-menu tests were not run under it."
    exit 0
fi

build=${1:-"$here/build-valgrind"}
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DOSTREL_TESTS=ON -DOSTREL_SANITIZE=OFF
cmake --build "$build" -j "$(jobs_count)" --target test_views

export QT_QPA_PLATFORM=offscreen
valgrind --error-exitcode=1 --leak-check=no --track-origins=no --quiet \
    "$build/tests/test_views" --gtest_filter='ContextMenus.*'
