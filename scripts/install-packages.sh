#!/usr/bin/env bash
# Installs those of the Debian packages named on the command line that are not installed yet,
# without their recommendations, as root or through sudo. Shared by install-deps.sh and
# install-test-deps.sh.
#
# No package may start a service while it installs: unless the machine has its own
# policy-rc.d already, one that refuses every start (exit status 101, which invoke-rc.d and
# deb-systemd-invoke both honour) is put in place for the installation and removed after it.
# Which packages bring a service at all is checked by tests/scripts/dependency_sets_test.py.
# Usage: bash scripts/install-packages.sh PACKAGE...
set -euo pipefail

missing=()
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

policy=/usr/sbin/policy-rc.d
if [ ! -e "$policy" ]; then
  printf '#!/bin/sh\n# Written by Velmora Remote'"'"'s install-packages.sh for one installation.\nexit 101\n' |
    "${sudo_cmd[@]}" tee "$policy" >/dev/null
  "${sudo_cmd[@]}" chmod 755 "$policy"
  trap '"${sudo_cmd[@]}" rm -f "$policy"' EXIT
fi

"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
