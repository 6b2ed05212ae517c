#!/usr/bin/env bash
# Installs what the project and its tests need, builds everything with warnings as errors and
# runs every test. Continues from scripts/demo.sh's build in the same folder.
# Usage: bash scripts/test.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/install-test-deps.sh"
# Without the test libraries a build leaves the tests out; here they must be found.
VELMORA_REQUIRE_TEST_PACKAGES=1 bash "$here/scripts/configure.sh" "$build"
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 600 --no-tests=error
