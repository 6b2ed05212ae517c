#!/usr/bin/env bash
# What velmora-remote-cli listen costs while it waits for a button: starts the device
# simulator and listen (logging to a file), lets the port open, then counts over SECONDS the
# context switches of every thread of the program (voluntary and involuntary, from
# /proc/PID/task/*/status) and its CPU time (user + system, from /proc/PID/stat). Every
# context switch of a thread that sleeps is a wake-up.
# Usage: bash scripts/measure-idle.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
seconds=${2:-30}
sim=$build/tools/irdevice_sim/velmora-irdevice-sim
cli=$build/src/app/velmora-remote-cli
for program in "$sim" "$cli"; do
  [[ -x $program ]] || { echo "missing $program: build first" >&2; exit 1; }
done

work=$(mktemp -d)
sim_pid=
listen_pid=
cleanup() {
  [[ -n $listen_pid ]] && kill -TERM "$listen_pid" 2>/dev/null && wait "$listen_pid" 2>/dev/null
  [[ -n $sim_pid ]] && kill -TERM "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The simulator quits at the end of its input: keep a writer open on a pipe.
mkfifo "$work/control"
"$sim" --quiet <"$work/control" >"$work/sim.out" &
sim_pid=$!
exec 3>"$work/control"
for _ in $(seq 100); do
  [[ -s $work/sim.out ]] && break
  sleep 0.05
done
device=$(head -n 1 "$work/sim.out")

"$cli" --settings "$work/velmora-remote.ini" listen --device "$device" >"$work/listen.log" 2>&1 &
listen_pid=$!
# The port opens within about a second; then the program waits for a button.
for _ in $(seq 100); do
  grep -q "Open COM" "$work/listen.log" && break
  sleep 0.05
done
sleep 1

switches() {
  local total=0 line
  for status in /proc/"$listen_pid"/task/*/status; do
    while read -r line; do
      case $line in
        voluntary_ctxt_switches:* | nonvoluntary_ctxt_switches:*) total=$((total + ${line##*:})) ;;
      esac
    done <"$status"
  done
  echo "$total"
}
cpu_ticks() {
  # Fields 14 and 15 (utime, stime) after the command name, which may hold blanks.
  local stat
  stat=$(<"/proc/$listen_pid/stat")
  stat=${stat##*) }
  read -r -a fields <<<"$stat"
  echo $((fields[11] + fields[12]))
}

switches_before=$(switches)
ticks_before=$(cpu_ticks)
sleep "$seconds"
switches_after=$(switches)
ticks_after=$(cpu_ticks)
threads=$(ls /proc/"$listen_pid"/task | wc -l)

count=$((switches_after - switches_before))
cpu_ms=$(((ticks_after - ticks_before) * 1000 / $(getconf CLK_TCK)))
cycles=$(grep -c "Receive Start" "$work/listen.log" || true)
echo "listen waiting for a button, ${seconds} s, ${threads} threads:"
echo "  context switches: ${count} ($(awk "BEGIN { printf \"%.2f\", $count / $seconds }") per second)"
echo "  CPU time: ${cpu_ms} ms"
echo "  receive exchanges logged since the start: ${cycles}"
