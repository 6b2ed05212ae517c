#!/usr/bin/env bash
# What software centres and the package say of the program: the AppStream metainfo is valid
# and names the desktop entry; its newest release, the package's changelog and the project
# are of one version.
# Usage: metadata_test.sh METAINFO CHANGELOG DESKTOP_ENTRY VERSION
set -euo pipefail
metainfo=$1
changelog=$2
desktop=$3
version=$4
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects $metainfo"
launchable=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")
[ "$launchable" = "$(basename "$desktop")" ] ||
  fail "the metainfo launches '$launchable', the desktop entry is $(basename "$desktop")"
release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo" | head -1)
[ "$release" = "$version" ] || fail "the metainfo's newest release is $release, not $version"
entry=$(dpkg-parsechangelog -l "$changelog" -S Version) || fail "dpkg-parsechangelog rejects $changelog"
[ "$entry" = "$version" ] || fail "the changelog's newest entry is $entry, not $version"
if [ "$failures" -ne 0 ]; then
  echo "$failures failures" >&2
  exit 1
fi
echo "the metadata is valid and of version $version"
