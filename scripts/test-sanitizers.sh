#!/usr/bin/env bash
# Builds the core, the platform layer and their tests with a sanitizer and runs them.
# Usage: bash scripts/test-sanitizers.sh address,undefined|thread [BUILD_DIR] [CTEST_ARGS...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
sanitizers=${1:-address,undefined}
build=${2:-$here/build-${sanitizers//,/-}}
shift $(( $# > 2 ? 2 : $# ))
VELMORA_REQUIRE_TEST_PACKAGES=1 cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DVELMORA_WERROR=ON -DVELMORA_SANITIZE="$sanitizers" -DVELMORA_CORE_ONLY=ON
cmake --build "$build" -j "$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$here/scripts/lsan.supp
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 900 --no-tests=error "$@"
