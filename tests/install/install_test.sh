#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what the installation holds: the
# programs and simulators, the desktop entry, its icons and metainfo, the user service, the
# bash completion, the copyright and changelog and the manual pages; then that the installed
# programs start and keep their settings out of the programs' folder.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-install-XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || {
  cat "$work/install.log" >&2
  exit 1
}

# The users' programs in bin/, the simulators (for the demonstration and trials) out of the
# PATH.
declare -A folder_of=([velmora-remote]=bin [velmora-remote-cli]=bin
  [velmora-recorder-sim]=lib/velmora-remote [velmora-irdevice-sim]=lib/velmora-remote
  [velmora-viewer-sim]=lib/velmora-remote)
programs=(velmora-remote velmora-remote-cli velmora-recorder-sim velmora-irdevice-sim
          velmora-viewer-sim)
for p in "${programs[@]}"; do
  [ -x "$prefix/${folder_of[$p]}/$p" ] || fail "${folder_of[$p]}/$p is missing"
  [ -s "$prefix/share/man/man1/$p.1.gz" ] || fail "share/man/man1/$p.1.gz is missing"
done
[ "$(ls "$prefix/bin")" = "$(printf 'velmora-remote\nvelmora-remote-cli')" ] ||
  fail "bin/ holds $(ls "$prefix/bin" | paste -sd ' ')"

desktop=$prefix/share/applications/velmora-remote.desktop
if [ -f "$desktop" ]; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the desktop entry"
  grep -qx 'Exec=velmora-remote' "$desktop" || fail "the desktop entry does not start velmora-remote"
  grep -qx 'Icon=velmora-remote' "$desktop" || fail "the desktop entry names another icon"
else
  fail "share/applications/velmora-remote.desktop is missing"
fi

# Each icon is a PNG of its folder's size: the width and height in its header.
for size in 16 22 24 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/velmora-remote.png
  if [ ! -f "$icon" ]; then
    fail "the ${size}x${size} icon is missing"
    continue
  fi
  read -r -a header < <(od -An -tu1 -j16 -N8 "$icon")
  width=$(( (header[2] << 8) | header[3] ))
  height=$(( (header[6] << 8) | header[7] ))
  [ "$width" = "$size" ] && [ "$height" = "$size" ] ||
    fail "the ${size}x${size} icon is ${width}x${height}"
done

metainfo=$prefix/share/metainfo/io.github.velmora_remote.VelmoraRemote.metainfo.xml
[ -f "$metainfo" ] || fail "share/metainfo holds no metainfo"
[ -s "$prefix/share/bash-completion/completions/velmora-remote-cli" ] ||
  fail "the bash completion of velmora-remote-cli is missing"
[ -s "$prefix/share/doc/velmora-remote/copyright" ] || fail "the copyright file is missing"
gzip -t "$prefix/share/doc/velmora-remote/changelog.gz" 2>/dev/null ||
  fail "share/doc/velmora-remote/changelog.gz is missing or no gzip file"

service=$prefix/lib/systemd/user/velmora-remote-listen.service
if [ -f "$service" ]; then
  grep -qx "ExecStart=$prefix/bin/velmora-remote-cli listen" "$service" ||
    fail "the service does not start the installed velmora-remote-cli listen"
  grep -qx 'Type=simple' "$service" || fail "the service is not Type=simple"
  grep -qx 'Restart=on-failure' "$service" || fail "the service is not restarted on failure"
  # systemd's own check, where systemd is installed; where man is too, it also looks the manual
  # page up.
  if command -v systemd-analyze >/dev/null; then
    man_lookup=no
    command -v man >/dev/null && man_lookup=yes
    MANPATH=$prefix/share/man systemd-analyze verify --man="$man_lookup" "$service" \
      >"$work/verify.txt" 2>&1 ||
      fail "systemd-analyze verify: $(cat "$work/verify.txt")"
  fi
else
  fail "lib/systemd/user/velmora-remote-listen.service is missing"
fi

# The manual pages render without a complaint and say what the program is. groff is what man
# renders them with; man-db itself is not needed (nor its daily timer on a test machine).
for p in "${programs[@]}"; do
  page=$prefix/share/man/man1/$p.1.gz
  [ -f "$page" ] || continue
  if ! gzip -dc "$page" | LC_ALL=C.UTF-8 groff -mandoc -Tutf8 -rLL=80n -rLT=80n -P-cbou \
       >"$work/page.txt" 2>"$work/page.err" || [ -s "$work/page.err" ]; then
    fail "groff $p.1: $(cat "$work/page.err")"
  fi
  grep -q "^NAME" "$work/page.txt" && grep -q -- "--help" "$work/page.txt" ||
    fail "the manual page of $p has no NAME or no options"
done

# The installed programs start: --help and --version, velmora-remote without a display.
for p in "${programs[@]}"; do
  program=$prefix/${folder_of[$p]}/$p
  env -u DISPLAY -u WAYLAND_DISPLAY "$program" --help >"$work/help.txt" 2>&1 ||
    fail "$p --help: $(cat "$work/help.txt")"
  grep -q "^Usage: $p" "$work/help.txt" || fail "$p --help prints no usage"
  version=$(env -u DISPLAY "$program" --version 2>&1) || fail "$p --version failed"
  [[ $version =~ ^$p\ [0-9]+\.[0-9]+ ]] || fail "$p --version printed '$version'"
done

cli=$prefix/bin/velmora-remote-cli
"$cli" --settings "$work/given.ini" set ControlAddress http://127.0.0.1:1/installed/ >/dev/null ||
  fail "velmora-remote-cli set on a given settings file failed"
"$cli" --settings "$work/given.ini" get ControlAddress | grep -q 'http://127.0.0.1:1/installed/' ||
  fail "velmora-remote-cli does not read back what it saved"
"$cli" --settings "$work/given.ini" list >/dev/null || fail "velmora-remote-cli list failed"

# Without --settings an installed program keeps its settings in the user's configuration
# folder, never beside the programs, though this prefix's bin may be written to.
env -u XDG_CONFIG_HOME HOME="$work/home" "$cli" set MatchThreshold 80 >/dev/null ||
  fail "velmora-remote-cli set without --settings failed"
[ -f "$work/home/.config/velmora-remote/velmora-remote.ini" ] ||
  fail "the settings file is not in ~/.config/velmora-remote"
[ ! -e "$prefix/bin/velmora-remote.ini" ] || fail "the settings file went into the programs' folder"

if [ "$failures" -ne 0 ]; then
  echo "$failures failures" >&2
  exit 1
fi
echo "installation complete and working"
