#!/usr/bin/env bash
# The kernel IR device against every protocol the kernel's encoders send, under Debian 12's own
# kernel in qemu (as the kernel test does with a few): learned, matched, sent and decoded by the
# kernel, found by a second program; prints a row for each code, a table of each protocol and
# what went wrong. Under software emulation it takes three minutes on 15 cores and longer on
# fewer: a manual check, not one of ctest's.
# Usage: bash scripts/kernel-ir-sweep.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
log=$(mktemp)
trap 'rm -f "$log"' EXIT
python3 -B "$here/tests/kernel/kernel_rig.py" --cli "$build/src/app/velmora-remote-cli" \
  --guest "$here/tests/kernel/guest_sweep.sh" --extra "$here/tests/kernel/guest_common.sh" \
  --timeout 3000 >"$log" 2>&1 || true
grep -E 'velmora-row:' "$log" | sed 's/.*velmora-row: //'
echo
grep -E 'velmora-table:' "$log" | sed 's/.*velmora-table: \{0,1\}//'
echo
grep -E 'velmora-detail:' "$log" | sed 's/.*velmora-detail: //' || true
grep -E '^kernel-rig:' "$log"
