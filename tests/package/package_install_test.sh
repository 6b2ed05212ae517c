#!/usr/bin/env bash
# Installs the package into this machine with apt-get as a user would, checks that the
# installed programs start (the demonstration under Xvfb too), that bash-completion finds the
# completion and that the build folder's demonstration still takes the build's simulators,
# then purges the package and checks that nothing of it is left. The machine
# is left as it was found, also when a check fails or the test is stopped: the package goes
# again in the trap; a run killed outright (a time-out) leaves a mark, and ctest's cleanup
# after the test (--purge-leftover), or the next run, purges what it installed. The test
# refuses to start when the package is there already or when installing it would bring or
# remove other packages. Needs root (or sudo without a password); skipped otherwise.
# Usage: package_install_test.sh PACKAGE_FOLDER VERSION BUILD_DIR
#        package_install_test.sh --purge-leftover
set -euo pipefail
folder=$1
version=${2:-}
build=${3:-}
skip() {
  echo "SKIP: $*"
  exit 77
}

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  sudo -n true 2>/dev/null || skip "installing a package needs root or sudo without a password"
  as_root=(sudo -n)
fi
apt_get() {
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 -y -q "$@"
}
installed_status() {
  dpkg-query -W -f='${db:Status-Abbrev}' velmora-remote 2>/dev/null || true
}
purge() {
  case $(installed_status) in
    "" | "un "* | "pn "*) return 0 ;;
  esac
  local log
  log=$(apt_get purge velmora-remote 2>&1) ||
    { echo "$log" >&2; "${as_root[@]}" dpkg --purge velmora-remote; }
}

# One package test at a time on this machine (another build folder's would install and purge
# the same package under this one). The mark says that the package on the machine is this
# test's, installed by a run that ended before it could purge it.
lock_folder=/run/lock
[ -d "$lock_folder" ] || lock_folder=/tmp
exec 9>"$lock_folder/velmora-remote-package-test.lock"
flock -w 900 9 || { echo "another package test held the machine too long" >&2; exit 1; }
mark=$lock_folder/velmora-remote-package-test.installed
if [ -e "$mark" ]; then
  echo "a run of this test ended before purging the package: purging it now"
  purge
  rm -f "$mark"
fi
[ "$folder" != "--purge-leftover" ] || exit 0

debs=("$folder"/velmora-remote_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "no package in $folder" >&2; exit 1; }
deb=$(realpath "${debs[0]}")
case $(installed_status) in
  "" | "un "* | "pn "*) ;;
  *) skip "velmora-remote is installed on this machine ($(installed_status)); the test would replace it" ;;
esac

work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-package-XXXXXX")
chmod 755 "$work"
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
xvfb=
demo=
cleanup() {
  [ -z "$demo" ] || kill -9 "$demo" 2>/dev/null || true
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  if purge; then
    rm -f "$mark"
  else
    echo "could not purge velmora-remote: remove it by hand" >&2
  fi
  rm -rf "$work"
}
trap cleanup EXIT
# Stopped by a signal, the test still purges.
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP

# What the package holds, and which of those paths the machine has before.
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|; s|/$||' | grep -v '^/\?$' >"$work/contents"
while read -r path; do
  if [ -e "$path" ]; then
    echo "$path"
  fi
done <"$work/contents" >"$work/there-before"

# Installing brings nothing but the package: what it needs is on the machine already
# (scripts/install-deps.sh), so purging it gives the machine back as it was.
apt-get install -s --no-install-recommends "$deb" >"$work/simulate.log" 2>&1 ||
  { cat "$work/simulate.log" >&2; exit 1; }
others=$(awk '$1 == "Inst" || $1 == "Remv" { print $1, $2 }' "$work/simulate.log" |
  grep -v '^Inst velmora-remote$' || true)
if [ -n "$others" ]; then
  echo "installing the package would change other packages; install what it needs first:" >&2
  echo "$others" >&2
  exit 1
fi
started=$(date +%s)
touch "$mark"
apt_get install --no-install-recommends "$deb" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; exit 1; }
echo "installed in $(($(date +%s) - started)) s"
[ "$(dpkg-query -W -f='${Version}' velmora-remote)" = "$version" ] ||
  fail "the installed version is not $version"

# The programs: the two of the users' PATH, the simulators out of it.
for p in velmora-remote velmora-remote-cli; do
  [ -x /usr/bin/$p ] || fail "/usr/bin/$p is missing"
  man -w $p >/dev/null 2>&1 || fail "man does not find the manual page of $p"
done
for p in velmora-recorder-sim velmora-irdevice-sim velmora-viewer-sim; do
  [ -x /usr/lib/velmora-remote/$p ] || fail "/usr/lib/velmora-remote/$p is missing"
  [ ! -e /usr/bin/$p ] || fail "$p is in /usr/bin"
done
got=$(env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/velmora-remote --version 2>&1) ||
  fail "velmora-remote --version failed"
[ "$got" = "velmora-remote $version" ] || fail "velmora-remote --version printed '$got'"
/usr/bin/velmora-remote-cli --help >"$work/help.txt" 2>&1 || fail "velmora-remote-cli --help failed"
grep -q '^Usage: velmora-remote-cli' "$work/help.txt" || fail "velmora-remote-cli --help printed no usage"
# A command that only reads makes no settings folder, which would outlive the package's purge.
mkdir -m 700 "$work/reader"
env -u XDG_CONFIG_HOME HOME="$work/reader" /usr/bin/velmora-remote-cli list >"$work/list.txt" 2>&1 ||
  fail "velmora-remote-cli list failed: $(cat "$work/list.txt")"
[ ! -e "$work/reader/.config" ] || fail "velmora-remote-cli list made $work/reader/.config"

# bash-completion loads the completion when the program's name is first completed.
registered=$(bash -c '. /usr/share/bash-completion/bash_completion
                      __load_completion velmora-remote-cli && complete -p velmora-remote-cli' 2>&1) ||
  true
[ "$registered" = "complete -F _velmora_remote_cli velmora-remote-cli" ] ||
  fail "bash-completion does not load the completion: $registered"

# The demonstration under Xvfb for a few seconds: its window maps, it starts its simulators
# from SIMULATOR_FOLDER, and the command-line program CLI reaches its recorder.
# Usage: check_demo PROGRAM CLI SIMULATOR_FOLDER
runs=0
check_demo() {
  local program=$1 cli=$2 simulators=$3 settings= child found status=0
  runs=$((runs + 1))
  local tmp=$work/tmp$runs
  mkdir -m 700 "$tmp"
  env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$display" HOME="$work/home" \
    XDG_RUNTIME_DIR="$work/runtime" TMPDIR="$tmp" "$program" --demo >"$work/demo.log" 2>&1 &
  demo=$!
  for _ in $(seq 200); do
    settings=$(ls "$tmp"/velmora-remote-demo-*/velmora-remote.ini 2>/dev/null || true)
    [ -n "$settings" ] && DISPLAY=$display xdotool search --onlyvisible --pid "$demo" \
      --name '^Velmora Remote$' >/dev/null 2>&1 && break
    sleep 0.1
  done
  if [ -z "$settings" ] || ! kill -0 "$demo" 2>/dev/null; then
    fail "$program --demo did not start: $(cat "$work/demo.log")"
    return
  fi
  DISPLAY=$display xdotool search --onlyvisible --pid "$demo" --name '^Velmora Remote$' \
    >/dev/null || fail "the main window of $program --demo is not shown"
  found=0
  for child in $(pgrep -P "$demo"); do
    case $(readlink "/proc/$child/exe") in
      "$simulators"/*) found=$((found + 1)) ;;
      *) fail "$program --demo runs $(readlink "/proc/$child/exe")" ;;
    esac
  done
  [ "$found" -eq 3 ] || fail "$program --demo runs $found simulators of $simulators, not 3"
  HOME=$work/home "$cli" --settings "$settings" test-connection >"$work/connection.txt" 2>&1 ||
    fail "$cli does not reach the recorder of $program --demo: $(cat "$work/connection.txt")"
  sleep 2
  kill -0 "$demo" 2>/dev/null || fail "$program --demo ended by itself: $(cat "$work/demo.log")"
  kill -TERM "$demo"
  wait "$demo" || status=$?
  demo=
  [ "$status" -eq 0 ] || fail "$program --demo ended with status $status: $(cat "$work/demo.log")"
  [ ! -e "$(dirname "$settings")" ] || fail "$program --demo left its folder"
}

mkdir -m 700 "$work/runtime" "$work/home"
exec 8>"$work/display"
Xvfb -displayfd 8 -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
exec 8>&-
for _ in $(seq 200); do
  grep -q '^[0-9]' "$work/display" 2>/dev/null && break
  sleep 0.1
done
display=:$(head -1 "$work/display")
[ "$display" != ":" ] || { echo "Xvfb did not start" >&2; exit 1; }
check_demo /usr/bin/velmora-remote /usr/bin/velmora-remote-cli /usr/lib/velmora-remote
# The other tests run the build folder's programs: with the package installed beside them,
# the build's demonstration still takes the build's simulators.
check_demo "$build/src/app/velmora-remote" "$build/src/app/velmora-remote-cli" "$build/tools"
kill "$xvfb"
wait "$xvfb" 2>/dev/null || true
xvfb=

# Purged: dpkg has forgotten the package and nothing it brought is left.
started=$(date +%s)
purge
rm -f "$mark"
echo "purged in $(($(date +%s) - started)) s"
case $(installed_status) in
  "" | "un "* | "pn "*) ;;
  *) fail "velmora-remote is still known to dpkg as $(installed_status)" ;;
esac
while read -r path; do
  if [ -e "$path" ] && ! grep -qxF "$path" "$work/there-before"; then
    fail "$path is left"
  fi
done <"$work/contents"
if ls /var/lib/dpkg/info/velmora-remote.* >/dev/null 2>&1; then
  fail "dpkg keeps files of the package: $(ls /var/lib/dpkg/info/velmora-remote.*)"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failures" >&2
  exit 1
fi
echo "the package installs, works and purges cleanly"
