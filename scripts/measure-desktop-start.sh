#!/usr/bin/env bash
# How long velmora-remote takes from its process start to the main window painted with the
# command list filled, and its peak memory, on a table of COMMANDS commands (default 10,000;
# scripts/make-big-table.sh) and on an empty one, under Xvfb. The program is told to end at
# once after its first paint (VELMORA_EXIT_AFTER_FIRST_PAINT), so a run's wall time is the
# start. Prints every run and the median; the first run, which fills the caches, is not
# counted.
# Usage: bash scripts/measure-desktop-start.sh [BUILD_DIR] [RUNS] [COMMANDS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
runs=${2:-7}
commands=${3:-10000}
program=$build/src/app/velmora-remote
source "$here/scripts/measure-lib.sh"
need_programs "$program"

bash "$here/scripts/make-big-table.sh" "$work/big.ini" "$build" "$commands" >/dev/null
printf '[@AppData]\r\n' >"$work/empty.ini"

start_xvfb

# One start: prints wall milliseconds, peak resident kilobytes and CPU seconds (user, system).
start_once() {
  local settings=$1 before after
  before=$(date +%s%N)
  DISPLAY=$display VELMORA_EXIT_AFTER_FIRST_PAINT=1 \
    /usr/bin/time -f "%M %U %S" -o "$work/time" "$program" --settings "$settings" >/dev/null 2>&1
  after=$(date +%s%N)
  echo "$(((after - before) / 1000000)) $(<"$work/time")"
}

median() {  # column of $work/runs
  sort -n -k "$1,$1" "$work/runs" | awk -v col="$1" '{ v[NR] = $col } END { print v[int((NR + 1) / 2)] }'
}

measure() {  # what, settings file
  local what=$1 settings=$2 i
  start_once "$settings" >/dev/null
  for ((i = 0; i < runs; ++i)); do
    start_once "$settings"
  done | awk '{ print $1, $2, ($3 + $4) * 1000 }' >"$work/runs"
  printf '%-15s start to first paint: median %4d ms (runs: %s ms), CPU median %d ms; peak memory %.1f MB\n' \
    "$what" "$(median 1)" "$(cut -d' ' -f1 "$work/runs" | sort -n | xargs)" "$(median 3)" \
    "$(sort -n -k2,2 "$work/runs" | tail -n 1 | awk '{ print $2 / 1024 }')"
}

measure "$(grep -c '^\[[^@]' "$work/big.ini") commands" "$work/big.ini"
measure "empty table" "$work/empty.ini"
