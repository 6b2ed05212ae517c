#!/usr/bin/env bash
# Installs what the project and its tests need, builds everything with warnings as errors and
# runs every test. Continues from scripts/demo.sh's build in the same folder. At the end it
# says how long each step took (where a slow machine spends its time).
# Usage: bash scripts/test.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
took=()
trap '[ ${#took[@]} -eq 0 ] || echo "test.sh: ${took[*]}"' EXIT
step() {  # NAME COMMAND...
  local start=$SECONDS
  "${@:2}"
  took+=("$1 $((SECONDS - start)) s")
}
step packages bash "$here/scripts/install-deps.sh"
step test-packages bash "$here/scripts/install-test-deps.sh"
# Without the test libraries a build leaves the tests out; here they must be found.
step configure env VELMORA_REQUIRE_TEST_PACKAGES=1 bash "$here/scripts/configure.sh" "$build"
step compile cmake --build "$build" -j "$(nproc)"
step tests ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 600 \
  --no-tests=error
