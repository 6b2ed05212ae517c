#!/usr/bin/env bash
# What a program costs while reception waits for a button: starts the device simulator and
# the program with reception on, lets the port open, then counts over SECONDS the context
# switches of every thread of the program (voluntary and involuntary, from
# /proc/PID/task/*/status) and its CPU time (user + system, from /proc/PID/stat). Every context
# switch of a thread that sleeps is a wake-up.
#
# PROGRAM is one of:
#   listen          velmora-remote-cli listen, logging to a file (the default)
#   desktop         velmora-remote with its window shown, under Xvfb, on a table of 10,000
#                   commands (scripts/make-big-table.sh)
#   desktop-hidden  the same started with "-min": hidden in the tray, or minimised where no tray
#                   host runs (Xvfb)
# Usage: bash scripts/measure-idle.sh [BUILD_DIR] [SECONDS] [PROGRAM]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
seconds=${2:-30}
mode=${3:-listen}
sim=$build/tools/irdevice_sim/velmora-irdevice-sim
cli=$build/src/app/velmora-remote-cli
desktop=$build/src/app/velmora-remote
case $mode in
  listen) programs=("$sim" "$cli") ;;
  desktop | desktop-hidden) programs=("$sim" "$cli" "$desktop") ;;
  *) echo "unknown program $mode: listen, desktop or desktop-hidden" >&2; exit 2 ;;
esac
source "$here/scripts/measure-lib.sh"
need_programs "${programs[@]}"

# The simulator quits at the end of its input: keep a writer open on a pipe.
mkfifo "$work/control"
"$sim" --quiet <"$work/control" >"$work/sim.out" &
started_pids+=($!)
exec 3>"$work/control"
wait_for_output "$work/sim.out"
device=$(head -n 1 "$work/sim.out")

# Whether the program holds the device open.
port_open() {
  local fd
  for fd in /proc/"$program_pid"/fd/*; do
    [[ $(readlink "$fd" 2>/dev/null) == "$device" ]] && return 0
  done
  return 1
}

settings=$work/velmora-remote.ini
if [[ $mode == listen ]]; then
  "$cli" --settings "$settings" listen --device "$device" >"$work/listen.log" 2>&1 &
  program_pid=$!
  started_pids+=("$program_pid")
else
  bash "$here/scripts/make-big-table.sh" "$settings" "$build" >/dev/null
  "$cli" --settings "$settings" set SerialDevice "$device" >/dev/null
  "$cli" --settings "$settings" set EnableReceive 1 >/dev/null
  start_xvfb
  options=()
  [[ $mode == desktop-hidden ]] && options=(-min)
  DISPLAY=$display "$desktop" --settings "$settings" "${options[@]}" \
    >"$work/desktop.log" 2>&1 &
  program_pid=$!
  started_pids+=("$program_pid")
fi
# The port opens within about a second; then the program waits for a button.
for _ in $(seq 200); do
  port_open && break
  sleep 0.05
done
port_open || { echo "$mode did not open the device" >&2; exit 1; }
sleep 1

# One line per thread: its id, its context switches so far and its name.
switches() {
  local task line count
  for task in /proc/"$program_pid"/task/*; do
    count=0
    while read -r line; do
      case $line in
        voluntary_ctxt_switches:* | nonvoluntary_ctxt_switches:*) count=$((count + ${line##*:})) ;;
      esac
    done <"$task/status" 2>/dev/null || continue
    echo "${task##*/} $count $(<"$task/comm")"
  done
}
cpu_ticks() {
  # Fields 14 and 15 (utime, stime) after the command name, which may hold blanks.
  local stat
  stat=$(<"/proc/$program_pid/stat")
  stat=${stat##*) }
  read -r -a fields <<<"$stat"
  echo $((fields[11] + fields[12]))
}

switches >"$work/switches.before"
ticks_before=$(cpu_ticks)
sleep "$seconds"
switches >"$work/switches.after"
ticks_after=$(cpu_ticks)
threads=$(ls /proc/"$program_pid"/task | wc -l)

# Threads that ended meanwhile are not counted; threads that began count from zero.
awk 'NR == FNR { before[$1] = $2; next } { $2 -= before[$1]; print }' \
  "$work/switches.before" "$work/switches.after" >"$work/switches"
count=$(awk '{ total += $2 } END { print total + 0 }' "$work/switches")
cpu_ms=$(((ticks_after - ticks_before) * 1000 / $(getconf CLK_TCK)))
echo "$mode waiting for a button, ${seconds} s, ${threads} threads:"
echo "  context switches: ${count} ($(awk "BEGIN { printf \"%.2f\", $count / $seconds }") per second)"
sort -k2,2nr "$work/switches" | awk -v s="$seconds" \
  '$2 > 0 { name = $3; for (i = 4; i <= NF; ++i) name = name " " $i
            printf "    thread %-16s %6d (%.2f per second)\n", name, $2, $2 / s }'
echo "  CPU time: ${cpu_ms} ms"
echo "  peak memory: $(awk '/^VmHWM/ { printf "%.1f MB", $2 / 1024 }' "/proc/$program_pid/status")"
if [[ $mode == listen ]]; then
  echo "  receive exchanges logged since the start: $(grep -c "Receive Start" "$work/listen.log" || true)"
fi
