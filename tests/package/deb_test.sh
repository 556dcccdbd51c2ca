#!/usr/bin/env bash
# The Debian package as a user meets it: installed with apt, its files where the desktop looks for
# them (the program on PATH, a valid desktop entry, the icon in the hicolor theme, the udev rule
# and the module list where udev and systemd read them), the installed program started, and
# everything gone again after removal.
#
#   tests/package/deb_test.sh PACKAGE.deb
#
# Installs into the machine itself (as root, or through sudo) and removes the package on every
# path out; a machine that had dimwell installed before is refused, so nothing of its is lost.
set -uo pipefail
cd "$(dirname "$0")/../.." || exit 2
# shellcheck source=tests/e2e/lib.sh
source tests/e2e/lib.sh

deb=$(realpath "${1:?usage: deb_test.sh PACKAGE.deb}")
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive

if dpkg-query -W -f='${Status}' dimwell 2>/dev/null | grep -q "install ok installed"; then
  echo "dimwell is installed on this machine already; the test would replace it" >&2
  exit 2
fi

work=$(mktemp -d)
program_pid=""
cleanup() {
  stop_process "$program_pid"
  $sudo apt-get remove -y -qq dimwell >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

# apt ACTION ARGS...: apt-get quietly, its output kept in the work directory. Recommendations
# (xdg-utils and what it pulls in) are left out: a user's desktop has them.
apt() {
  $sudo apt-get "$@" -y -qq --no-install-recommends >>"$work/apt.log" 2>&1
}

check "apt installs the package" apt install "$deb"

files=(/usr/bin/dimwell /usr/share/applications/dimwell.desktop
  /usr/lib/udev/rules.d/60-dimwell-i2c.rules /usr/lib/modules-load.d/dimwell-i2c-dev.conf)
for size in 16 22 24 32 48 64 128 256; do
  files+=("/usr/share/icons/hicolor/${size}x${size}/apps/dimwell.png")
done
missing=()
for file in "${files[@]}"; do [ -f "$file" ] || missing+=("$file"); done
check "its files are in place: ${missing[*]:-all ${#files[@]}}" [ ${#missing[@]} -eq 0 ]
check "the desktop entry's command is the installed program" \
  [ "$(command -v "$(sed -n 's/^Exec=//p' /usr/share/applications/dimwell.desktop)")" = /usr/bin/dimwell ]
check "the desktop entry is valid" desktop-file-validate /usr/share/applications/dimwell.desktop
check "the icon the entry names is in the hicolor theme" \
  [ -f "/usr/share/icons/hicolor/48x48/apps/$(sed -n 's/^Icon=//p' /usr/share/applications/dimwell.desktop).png" ]

# The installed program on the demo machine, without a screen, on a bus of its own; SIGTERM ends
# it as the session's end does.
XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=offscreen \
  dbus-run-session -- dimwell --demo >"$work/output" 2>"$work/log" &
program_pid=$!
check "the installed program starts up" wait_until 60 grep -q "] Dump:" "$work/log"
session_ended() { ! process_running "$program_pid"; }
pkill -TERM -P "$program_pid" -x dimwell
status=0
wait_until 20 session_ended || true
wait "$program_pid" || status=$?
program_pid=""
check "it ends cleanly on SIGTERM (exit code $status)" [ "$status" -eq 0 ]

check "apt removes the package" apt remove dimwell
left=()
for file in "${files[@]}"; do [ -e "$file" ] && left+=("$file"); done
check "nothing of it is left: ${left[*]:-none}" [ ${#left[@]} -eq 0 ]
summary
