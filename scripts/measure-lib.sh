# Shared by the measuring scripts (sourced): a scratch folder and the processes a script
# starts, all ended and removed when it exits, in the reverse order of their start.
work=$(mktemp -d)
started_pids=()
measure_cleanup() {
  local i
  for ((i = ${#started_pids[@]} - 1; i >= 0; --i)); do
    kill -TERM "${started_pids[i]}" 2>/dev/null || continue
    wait "${started_pids[i]}" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap measure_cleanup EXIT

# Ends with a message unless every argument is an executable file.
need_programs() {
  local program
  for program in "$@"; do
    [[ -x $program ]] || { echo "missing $program: build first" >&2; exit 1; }
  done
}

# Waits up to five seconds for FILE to hold something.
wait_for_output() {
  local _
  for _ in $(seq 100); do
    [[ -s $1 ]] && return 0
    sleep 0.05
  done
  return 1
}

# Starts an X server of its own and sets `display` to it.
start_xvfb() {
  Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp 9>"$work/display" 2>/dev/null &
  started_pids+=($!)
  wait_for_output "$work/display" || { echo "Xvfb did not start" >&2; exit 1; }
  display=:$(<"$work/display")
}
