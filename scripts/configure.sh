#!/usr/bin/env bash
# Configures the build folder the way both README commands build it: demo.sh builds the
# demonstration's programs in it and test.sh continues there with everything else, so the two
# must agree on every option or test.sh would compile the demonstration's programs again.
# Usage: bash scripts/configure.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: configure.sh BUILD_DIR}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_WERROR=ON
