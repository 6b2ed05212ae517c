#!/usr/bin/env bash
# Makes the Debian package of this build with CPack, from the programs the build has already
# compiled, into a folder of its own for the tests after it.
# Usage: package_build.sh BUILD_DIR PACKAGE_FOLDER
set -euo pipefail
build=$1
folder=$2
rm -rf "$folder"
mkdir -p "$folder"
started=$(date +%s)
cpack --config "$build/CPackConfig.cmake" -B "$folder" >"$folder/cpack.log" 2>&1 ||
  { cat "$folder/cpack.log" >&2; exit 1; }
debs=("$folder"/velmora-remote_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { cat "$folder/cpack.log" >&2; exit 1; }
echo "made $(basename "${debs[0]}") ($(du -k "${debs[0]}" | cut -f1) kB) in $(($(date +%s) - started)) s"
dpkg-deb --info "${debs[0]}"
