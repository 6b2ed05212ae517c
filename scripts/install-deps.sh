#!/usr/bin/env bash
# Installs every Debian package needed to build, run and test Velmora Remote.
# Safe to run again; works as root or through sudo.
set -euo pipefail

packages=(
  # tool chain
  g++ cmake ninja-build pkg-config clang libclang-rt-14-dev clang-format
  # core and platform
  libssl-dev libcurl4-openssl-dev libx11-dev libxtst-dev
  # desktop program
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev
  # simulators and tests; real remotes' timings for the infrared conversion's tests and benchmark
  libcpp-httplib-dev libgtest-dev libgmock-dev libbenchmark-dev lirc-compat-remotes
  xvfb xauth x11-utils xdotool fonts-noto-cjk apache2 apache2-utils
  # installation: manual pages from --help, and the desktop entry's check
  help2man desktop-file-utils man-db
  # the desktop program end to end and its screenshots (Debian's own python3): a session bus,
  # the accessibility bus and the Python bindings to it, the window's close box, screen grabs
  python3 dbus-daemon dbus-x11 at-spi2-core python3-pyatspi python3-xlib python3-pil
  # packaging and Wayland tests: the Debian package made and judged (dpkg-shlibdeps, file,
  # lintian), installed and purged (procps), the software-centre metadata, the completion as
  # bash-completion loads it, and a headless Wayland desktop with XWayland and Qt's Wayland
  # platform
  dpkg-dev file lintian procps appstream bash-completion weston xwayland qt6-wayland
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
