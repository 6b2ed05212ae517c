#!/usr/bin/env bash
# Writes a settings file with a command table of about N commands (default 10,000), as a user
# with a large recorder would have one: the recorder simulator plays TUNERS tuners with enough
# channels each, velmora-remote-cli scans it, and every other command then gets a learned
# signal of its own (random bytes, the same for the same seed). The file keeps the
# simulator's address, which is gone once this script ends.
# Usage: bash scripts/make-big-table.sh SETTINGS_FILE [BUILD_DIR] [COMMANDS] [TUNERS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
settings=${1:?usage: make-big-table.sh SETTINGS_FILE [BUILD_DIR] [COMMANDS] [TUNERS]}
build=${2:-$here/build}
commands=${3:-10000}
tuners=${4:-10}
sim=$build/tools/recorder_sim/velmora-recorder-sim
cli=$build/src/app/velmora-remote-cli
source "$here/scripts/measure-lib.sh"
need_programs "$sim" "$cli"

# Besides one per channel, a scan registers ten per tuner (the tuner and its buttons) and
# seven fixed ones.
channels=$(((commands - 10 * tuners - 7 + tuners - 1) / tuners))
"$sim" --port 0 --tuners "$tuners" --channels "$channels" >"$work/sim.out" 2>&1 &
started_pids+=($!)
wait_for_output "$work/sim.out"
address=$(awk '{ print $3; exit }' "$work/sim.out")

rm -f "$settings"
"$cli" --settings "$settings" set ControlAddress "$address" >/dev/null
"$cli" --settings "$settings" scan >/dev/null

# A learned signal for every other command: 480 hexadecimal digits in place of the zeros.
awk -v seed=11 'BEGIN { srand(seed); RS = "\r\n"; ORS = "\r\n" }
  /^\[/ && !/^\[@/ { record++ }
  /^RemoteData=/ && record % 2 == 0 {
    line = "RemoteData="
    for (i = 0; i < 240; i++) line = line sprintf("%02X", int(rand() * 256))
    print line
    next
  }
  { print }' "$settings" >"$work/learned.ini"
cat "$work/learned.ini" >"$settings"
echo "$settings: $(grep -c '^\[[^@]' "$settings") commands"
