#!/usr/bin/env bash
# lintian's verdict on the package: no error and no warning. A warning that has to stay would
# need an override shipped in the package, with its reason, and a line in docs/packaging.md;
# the informational tags show below and docs/packaging.md says why they stay.
# Usage: lintian_test.sh PACKAGE_FOLDER
set -euo pipefail
debs=("$1"/velmora-remote_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "no package in $1" >&2; exit 1; }
# lintian leaves caches in the temporary folder: one of the test's own, removed after it.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
started=$(date +%s)
TMPDIR=$tmp lintian --fail-on error,warning --display-level '>=info' --show-overrides --tag-display-limit 0 \
  "${debs[0]}"
echo "lintian: no errors, no warnings ($(($(date +%s) - started)) s)"
