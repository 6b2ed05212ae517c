#!/usr/bin/env bash
# Installs the Debian packages the tests need besides install-deps.sh's: the test and benchmark
# libraries, an X server, Apache's server binary and modules without its service, the
# accessibility bus and what drives it, qemu for a real kernel. None of them runs a service
# (checked by tests/scripts/dependency_sets_test.py). Safe to run again; works as root or through sudo.
# Usage: bash scripts/install-test-deps.sh [--list]   (--list prints the packages, one a line)
set -euo pipefail

packages=(
  # test and benchmark libraries
  libgtest-dev libgmock-dev libbenchmark-dev
  # the locale sources the log clock's tests compile locales from (localedef alone has none)
  locales
  # the italic face the popup font dialog's test chooses
  fonts-dejavu-extra
  # X server and key strokes for the window tests
  xvfb xdotool
  # an independent Basic/Digest server: the binary and modules (apache2-bin; not apache2, which
  # runs a web server on port 80) and htpasswd
  apache2-bin apache2-utils
  # the installation's check: the desktop entry and the manual pages rendered
  desktop-file-utils groff-base
  # the desktop program end to end and its screenshots (Debian's own python3): a session bus,
  # the accessibility bus and the Python bindings to it, the window's close box, screen grabs
  python3 dbus-daemon dbus-x11 at-spi2-core python3-pyatspi python3-xlib python3-pil
  # real remotes' timings for the infrared conversion's tests and benchmark
  lirc-compat-remotes
  # packaging and Wayland tests: the Debian package made and judged (dpkg-shlibdeps, file,
  # lintian), installed and purged, the software-centre metadata, the completion as
  # bash-completion loads it, and a headless Wayland desktop with XWayland and Qt's Wayland
  # platform
  dpkg-dev file lintian appstream bash-completion weston xwayland qt6-wayland
  # the kernel IR device against Debian's own kernel: qemu boots it (the kernel, busybox and
  # v4l-utils for the guest are fetched with apt-get download by tests/kernel/kernel_rig.py)
  qemu-system-x86
  # the fuzz targets (libFuzzer comes with clang) and the sources' formatting
  clang libclang-rt-14-dev clang-format
)

if [ "${1-}" = --list ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi
exec bash "$(dirname "$0")/install-packages.sh" "${packages[@]}"
