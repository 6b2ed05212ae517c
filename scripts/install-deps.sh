#!/usr/bin/env bash
# Installs the Debian packages needed to build and run Velmora Remote's programs, the
# simulators and the demonstration: no test library, test tool or server (the tests' packages
# are install-test-deps.sh's). Safe to run again; works as root or through sudo.
# Usage: bash scripts/install-deps.sh [--list]   (--list prints the packages, one a line)
set -euo pipefail

packages=(
  # tool chain
  g++ cmake ninja-build pkg-config
  # core and platform
  libssl-dev libcurl4-openssl-dev libx11-dev libxtst-dev
  # desktop program
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev
  # the English catalogue of the windows' texts, built at build time (lrelease)
  qt6-tools-dev qt6-l10n-tools
  # whether a window can be seen at all (the status animation sleeps while it cannot)
  libxcb1-dev
  # simulators
  libcpp-httplib-dev
  # the program's Japanese texts on screen
  fonts-noto-cjk
  # installation: manual pages from --help
  help2man
  # the README's look at the recorder simulator's state page
  curl
)

if [ "${1-}" = --list ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi
exec bash "$(dirname "$0")/install-packages.sh" "${packages[@]}"
