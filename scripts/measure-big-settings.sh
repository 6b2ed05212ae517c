#!/usr/bin/env bash
# Time and peak memory of velmora-remote-cli on settings files far larger than any real one:
# a hand-edited file of N small command sections (default 200,000) listed, read and saved, and
# a file with one 50 MB value read and saved. Prints one line per run: what, wall seconds, CPU
# seconds, peak resident memory in MB, and the file's size before and after.
# Usage: bash scripts/measure-big-settings.sh [CLI] [SECTIONS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$here/build/src/app/velmora-remote-cli}
sections=${2:-200000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

awk -v n="$sections" 'BEGIN {
  printf "[@AppData]\r\nControlAddress=http://127.0.0.1:8969/nobody/\r\n\r\n"
  for (i = 0; i < n; i++)
    printf "[c%d]\r\nCategory=3\r\nCaption=ch %d\r\nCommand=cnt?z=%d\r\n", i, i, i
}' > "$work/sections.ini"
{
  printf '[@AppData]\r\nAccessID='
  head -c $((50 * 1024 * 1024)) /dev/zero | tr '\0' x
  printf '\r\n'
} > "$work/value.ini"

measure() {  # what, file, command...
  local what=$1 file=$2
  shift 2
  cp "$work/$file" "$work/run.ini"
  local before
  before=$(stat -c %s "$work/run.ini")
  /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$cli" --settings "$work/run.ini" "$@" > /dev/null
  awk -v what="$what" -v before="$before" -v after="$(stat -c %s "$work/run.ini")" \
    '{ printf "%-28s %6.2f s wall %6.2f s CPU %7.1f MB peak  %6.1f MB -> %6.1f MB\n",
       what, $1, $2 + $3, $4 / 1024, before / 1048576, after / 1048576 }' "$work/time"
}

measure "list, $sections sections" sections.ini list
measure "get, $sections sections" sections.ini get COMPort
measure "set, $sections sections" sections.ini set COMPort 2
measure "get, one 50 MB value" value.ini get COMPort
measure "set, one 50 MB value" value.ini set COMPort 2
