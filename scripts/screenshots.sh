#!/usr/bin/env bash
# Writes the screenshots of docs/: velmora-remote under Xvfb on the simulators, driven through
# the accessibility bus. Usage: bash scripts/screenshots.sh [BUILD_DIR] (default build; it is
# built first). The Japanese pictures first, then the English ones (named *-en.png).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
cmake --build "$build" --target velmora-remote velmora-remote-cli velmora-recorder-sim \
  velmora-irdevice-sim velmora-viewer-sim
for language in ja en; do
  /usr/bin/python3 -B "$here/scripts/screenshots.py" --language "$language" \
    --program "$build/src/app/velmora-remote" \
    --cli "$build/src/app/velmora-remote-cli" \
    --recorder-sim "$build/tools/recorder_sim/velmora-recorder-sim" \
    --irdevice-sim "$build/tools/irdevice_sim/velmora-irdevice-sim" \
    --viewer-sim "$build/tools/viewer_sim/velmora-viewer-sim" \
    --output "$here/docs"
done
