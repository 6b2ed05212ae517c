#!/usr/bin/env bash
# The README's first command: installs what building and running need, builds the desktop
# program and the three simulators (nothing else) and starts the demonstration. scripts/test.sh
# continues in the same build folder with the same options.
# Usage: bash scripts/demo.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/configure.sh" "$build"
cmake --build "$build" -j "$(nproc)" --target velmora-remote velmora-recorder-sim \
  velmora-irdevice-sim velmora-viewer-sim
exec "$build/src/app/velmora-remote" --demo
