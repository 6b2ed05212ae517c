#!/usr/bin/env bash
# The README's two commands tried for real on a new Debian 12, by hand (it downloads about 1 GB
# and builds and tests for a while, so CI runs only the simulation,
# tests/scripts/dependency_sets_test.py): debootstrap makes a Debian system (the default
# variant, plus git) in a folder, and in it
#   1. install-deps.sh, then the demonstration's programs are built exactly as demo.sh builds
#      them, and no test package is installed;
#   2. install-test-deps.sh, then the build is configured as test.sh configures it: every test
#      package is found, and nothing of the demonstration's build is to be compiled again;
#   3. with --tests, test.sh itself, the README's second command, to its test summary;
#      with --tests-alone only test.sh, on the fresh system (the second command alone).
# After each step: no process runs in the new system, no unit or init script was added or
# enabled, no policy-rc.d was left behind; after the tests no file is left in /tmp either.
# Each step's time is reported, its output kept in a folder under /var/tmp. Run as root; the
# new system's folder is removed at the end.
#   --from SYSTEM   copy SYSTEM, a folder debootstrap made earlier (the same way), instead
#                   of running debootstrap: every try starts from the same fresh system
#   --cpus LIST     run the steps on these processors only (taskset's list, e.g. 0,1)
# Usage: bash scripts/check-deps-debootstrap.sh [--from SYSTEM] [--cpus LIST]
#                                                [--tests | --tests-alone] [FOLDER] [MIRROR]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
from='' cpus='' tests=0 alone=0
while [ $# -gt 0 ]; do
  case $1 in
    --from) from=$2; shift 2 ;;
    --cpus) cpus=$2; shift 2 ;;
    --tests) tests=1; shift ;;
    --tests-alone) tests=1 alone=1; shift ;;
    *) break ;;
  esac
done
root=${1:-$(mktemp -d /var/tmp/velmora-debian-XXXXXX)}
mirror=${2:-http://deb.debian.org/debian}
[ "$(id -u)" -eq 0 ] || { echo "run as root: debootstrap and chroot need it" >&2; exit 2; }
bash "$here/scripts/install-packages.sh" debootstrap

logs=$(mktemp -d /var/tmp/velmora-debian-logs-XXXXXX)
mounted=()
cleanup() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; --i)); do
    umount -l "${mounted[i]}" 2>/dev/null || true
  done
  rm -rf --one-file-system "$root"
  rm -f "$root.before" "$root.after" "$root.debootstrap.log"
  # What the steps wrote, for a look after a failure.
  [ ! -d "$logs" ] || echo "the steps' output: $logs"
}
trap cleanup EXIT

if [ -n "$from" ]; then
  echo "== $from copied to $root"
  cp -a "$from/." "$root/"
else
  echo "== debootstrap into $root"
  debootstrap --include=git,systemd-sysv,ca-certificates bookworm "$root" "$mirror" \
    >"$root.debootstrap.log" 2>&1 || { tail -n 30 "$root.debootstrap.log" >&2; exit 1; }
fi
for fs in proc sys dev dev/pts dev/shm; do
  mount --bind "/$fs" "$root/$fs"
  mounted+=("$root/$fs")
done
mkdir -p "$root/src"
# Modes as a clone under the usual umask gives them (git archive's own umask is 002).
git -C "$here" -c tar.umask=0022 archive HEAD | tar -x -C "$root/src"
pin=()
[ -z "$cpus" ] || pin=(taskset -c "$cpus")
in_root() {
  "${pin[@]}" chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"
}
TIMEFORMAT='   %R s wall, %U s user, %S s system'

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# What starts a program without being asked: system units, units enabled for the system or for
# every user, init scripts and their links, cron jobs, programs started at a desktop login.
# Folders that do not exist (yet) hold nothing.
snapshot() {
  (cd "$root" && {
    find lib/systemd/system usr/lib/systemd/system -maxdepth 1 \( -name '*.service' \
      -o -name '*.socket' -o -name '*.timer' -o -name '*.path' \) || true
    find lib/systemd usr/lib/systemd etc/systemd -path '*.wants/*' || true
    find etc/init.d etc/rc?.d etc/cron.d etc/cron.hourly etc/cron.daily etc/cron.weekly \
      etc/cron.monthly etc/xdg/autostart -mindepth 1 || true
  } 2>/dev/null | sort)
}
# The few of them that are accepted, and why, are dependency_sets_test.py's.
accepted=$(/usr/bin/python3 -B "$here/tests/scripts/dependency_sets_test.py" --accepted)
# Processes whose root is the new system: none may be left running by an installation.
processes_inside() {
  local p
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ] && echo "${p#/proc/} $(tr '\0' ' ' <"$p/cmdline")"
  done
  return 0
}
check_installation() {  # name of the step
  snapshot >"$root.after"
  local path what added=()
  while read -r path; do
    [ -n "$path" ] || continue
    what=/$path
    case $path in
      # an init script's link stands for the script, a unit's enabling link for the unit
      etc/rc?.d/*) what=/etc/init.d/$(basename "$(readlink "$root/$path")") ;;
      etc/systemd/system/*.wants/*) what=/lib/systemd/system/$(basename "$path") ;;
      # /lib is /usr/lib on a merged system: the accepted list names /lib
      usr/lib/*) what=/${path#usr/} ;;
    esac
    grep -qxF "$what" <<<"$accepted" || added+=("$path")
  done < <(comm -13 "$root.before" "$root.after")
  [ ${#added[@]} -eq 0 ] || fail "$1 added what starts programs: ${added[*]}"
  [ -z "$(processes_inside)" ] || fail "$1 left processes running: $(processes_inside)"
  [ ! -e "$root/usr/sbin/policy-rc.d" ] || fail "$1 left /usr/sbin/policy-rc.d behind"
  mv "$root.after" "$root.before"
}

if [ "$alone" -eq 0 ]; then
  snapshot >"$root.before"
  echo "== install-deps.sh"
  time in_root bash /src/scripts/install-deps.sh >"$logs/install-deps.log" 2>&1 ||
    { tail -n 30 "$logs/install-deps.log" >&2; exit 1; }
  check_installation install-deps.sh
  installed=$(in_root dpkg-query -W -f='${Package}\n' | sort)
  for p in $(bash "$here/scripts/install-test-deps.sh" --list); do
    [ "$p" = python3 ] && continue  # qt6-base-dev brings it (dependency_sets_test.py)
    grep -qx "$p" <<<"$installed" && fail "install-deps.sh installed the test package $p"
  done

  echo "== the demonstration's configuration and build (as demo.sh makes them)"
  time in_root bash -c 'cd /src && bash scripts/configure.sh build >/tmp/configure.log' ||
    fail "the demonstration's build cannot be configured: $(tail -n 20 "$root/tmp/configure.log")"
  time in_root bash -c 'cd /src && cmake --build build -j "$(nproc)" --target velmora-remote \
      velmora-recorder-sim velmora-irdevice-sim velmora-viewer-sim >/tmp/build.log' ||
    fail "the demonstration does not build with install-deps.sh's packages: $(tail -n 20 "$root/tmp/build.log")"

  echo "== install-test-deps.sh"
  time in_root bash /src/scripts/install-test-deps.sh >"$logs/install-test-deps.log" 2>&1 ||
    { tail -n 30 "$logs/install-test-deps.log" >&2; exit 1; }
  check_installation install-test-deps.sh
  in_root bash -c 'cd /src && VELMORA_REQUIRE_TEST_PACKAGES=1 bash scripts/configure.sh build \
    >/tmp/configure.log' ||
    fail "the tests' packages are not all found: $(tail -n 20 "$root/tmp/configure.log")"
  # test.sh continues the demonstration's build: nothing of it is compiled again.
  again=$(in_root ninja -C /src/build -n velmora-remote velmora-recorder-sim velmora-irdevice-sim \
    velmora-viewer-sim | tail -n 1)
  [ "$again" = "ninja: no work to do." ] ||
    fail "test.sh's configuration would build the demonstration's programs again: $again"
fi

if [ "$tests" -eq 1 ]; then
  echo "== test.sh"
  [ "$alone" -eq 0 ] || snapshot >"$root.before"
  leftovers_before=$(ls -A "$root/tmp")
  # As from a login's terminal: a runtime folder of the user's own (XDG_RUNTIME_DIR).
  mkdir -m 700 -p "$root/run/user/0"
  time in_root env XDG_RUNTIME_DIR=/run/user/0 bash -c 'cd /src && bash scripts/test.sh' \
    >"$logs/test.log" 2>&1 ||
    fail "test.sh failed: $(grep -A 40 'tests passed' "$logs/test.log" || tail -n 40 "$logs/test.log")"
  grep -E '^(test\.sh|[0-9]+% tests passed|Total Test time)' "$logs/test.log" || true
  [ "$alone" -eq 0 ] || check_installation test.sh
  [ -z "$(processes_inside)" ] || fail "test.sh left processes running: $(processes_inside)"
  # /tmp/.X11-unix is the X servers' (x11-common makes it at every boot).
  left=$(comm -13 <(echo "$leftovers_before") <(ls -A "$root/tmp" | grep -vx .X11-unix))
  [ -z "$left" ] || fail "the tests left files in /tmp: $(echo $left)"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failures" >&2
  exit 1
fi
echo "the package split holds on a new Debian 12"
