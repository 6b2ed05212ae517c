#!/usr/bin/env bash
# The bash completion of velmora-remote-cli as bash runs it on the built program: commands,
# options and their values, the rows of a command table scanned from the recorder simulator
# and the keys of the settings.
# Usage: completion_test.sh COMPLETION_SCRIPT VELMORA_REMOTE_CLI VELMORA_RECORDER_SIM
set -euo pipefail
completion=$1
cli=$2
recorder_sim=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-completion-XXXXXX")
recorder=
cleanup() {
  if [ -n "$recorder" ]; then
    kill "$recorder" 2>/dev/null || true
    wait "$recorder" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# shellcheck source=/dev/null
source "$completion"

# What the completion offers for a command line whose last word is the one being completed:
# the words sorted, on one line. Bash runs completion functions without errexit or nounset.
offers() {
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMPREPLY=()
  set +eu
  _velmora_remote_cli
  set -eu
  [ ${#COMPREPLY[@]} -eq 0 ] || printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' '
}

expect() {
  local wanted=$1
  shift
  local got
  got=$(offers "$@")
  [ "$got" = "$wanted" ] || fail "completing '$*' offers '$got', not '$wanted'"
}

# A command table: the recorder simulator scanned.
"$recorder_sim" --port 0 --quiet >"$work/recorder.out" 2>"$work/recorder.err" &
recorder=$!
for _ in $(seq 100); do
  grep -q "listening on" "$work/recorder.out" && break
  sleep 0.1
done
address=$(sed -n 's/.*listening on //p' "$work/recorder.out")
[ -n "$address" ] || { echo "the recorder simulator did not start" >&2; exit 1; }
settings=$work/settings.ini
"$cli" --settings "$settings" set ControlAddress "$address" >/dev/null
"$cli" --settings "$settings" scan >"$work/scan.out"
rows=$("$cli" --settings "$settings" list --tsv | cut -f1 | sort | paste -sd ' ')
[ "$(wc -w <<<"$rows")" -gt 10 ] || { echo "the scan gave no table: $rows" >&2; exit 1; }

# The commands are those of the program's own overview.
commands=$("$cli" --help | awk '/^Commands:/ { on = 1; next } /^$/ { on = 0 }
                                on && /^  [a-z]/ { print $1 }' | sort | paste -sd ' ')
[ "$(wc -w <<<"$commands")" -ge 10 ] || fail "no commands in the overview: $commands"
expect "$commands" "$cli" ""
expect "show" "$cli" sh
expect "--help --settings --version" "$cli" --
mkdir "$work/here"
touch "$work/here/mine.ini"
cd "$work/here"
expect "mine.ini" "$cli" --settings ""
cd - >/dev/null
expect "scan send set show" "$cli" --settings "$settings" s

# Options of a command, and their values.
expect "--help --tsv" "$cli" list --
expect "--button --capture --count --device --help --import --timeout" "$cli" learn 3 --count 2 --
expect "1 2 3 4" "$cli" send 3 --channel ""
touch "$work/device-a" "$work/device-b"
expect "$work/device-a $work/device-b" "$cli" send 3 --device "$work/dev"
expect "" "$cli" learn 3 --count ""
expect "$work/device-a $work/device-b" "$cli" learn 3 --import "$work/dev"
expect "$work/device-a $work/device-b" "$cli" import "$work/dev"
expect "--help --list" "$cli" import "$work/device-a" --
expect "--dry-run --force --help --yes" "$cli" bind "$work/device-a" --
expect "$work/device-a $work/device-b" "$cli" bind "$work/dev"

# Rows from `list --tsv` of the settings file named on the command line, where the command
# takes a row, and only there.
expect "$rows" "$cli" --settings "$settings" show ""
expect "$rows" "$cli" --settings "$settings" compare 0 ""
expect "$rows" "$cli" --settings "$settings" send --channel 2 ""
expect "" "$cli" --settings "$settings" show 1 ""
expect "$(tr ' ' '\n' <<<"$rows" | grep '^1' | paste -sd ' ')" \
  "$cli" --settings "$settings" run 1

# Keys from `get`, matched in any letter case as the program takes them.
expect "MatchLength MatchThreshold" "$cli" --settings "$settings" set matc
expect "MatchThreshold" "$cli" --settings "$settings" get MATCHT
expect "" "$cli" --settings "$settings" set MatchThreshold ""

if [ "$failures" -ne 0 ]; then
  echo "$failures failures" >&2
  exit 1
fi
echo "completion offers what the program takes"
