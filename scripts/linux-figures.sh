#!/usr/bin/env bash
# Figures of the native Linux program as a user meets it, on the demo machine: an X server (Xvfb)
# with a real X11 system tray (Debian's trayer) and a session bus of its own, so the icon docks
# through the tray's XEmbed path as on a desktop without a status notifier host.
#
#   scripts/linux-figures.sh [BUILD_DIR [IDLE_SECONDS]]
#
# BUILD_DIR holds the built program (default build/release-linux, where scripts/run.sh builds it);
# IDLE_SECONDS the idle stretch measured (default 60; 600 for the ten minutes the README quotes).
# Printed: resident memory once start-up is done, after the idle stretch, and after the settings
# window was opened from the tray menu and closed again; the CPU time per idle minute (the 100 ms
# brightness tick runs all the while). Beside them the same figures of the least Qt 5 tray program
# (scripts/figures/qt_tray_reference.cpp: an icon and a menu), built here and run alongside.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1

build=${1:-build/release-linux}
idle=${2:-60}
program=$build/src/platform/linux/qt/dimwell
[ -x "$program" ] || { echo "build the program first: no $program" >&2; exit 1; }
if [ -z "${DIMWELL_FIGURES_PRIVATE_BUS:-}" ]; then
  DIMWELL_FIGURES_PRIVATE_BUS=1 exec dbus-run-session -- "$0" "$@"
fi

# shellcheck source=tests/e2e/lib.sh
source tests/e2e/lib.sh
# What start-up may take, and what the program and the X server take to settle after a step.
readonly START_SECONDS=30
readonly SETTLE_SECONDS=3
# Tray menu items counted from the bottom: Settings, Restart, Exit.
readonly MENU_SETTINGS_FROM_END=3
readonly MENU_LEAST_WIDTH=60

work=$(mktemp -d)
trap 'e2e_cleanup; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=xcb

reference=$work/qt_tray_reference
# shellcheck disable=SC2046
c++ -std=c++17 -O2 -fPIC -Wall -Wextra -Werror scripts/figures/qt_tray_reference.cpp \
  -o "$reference" $(pkg-config --cflags --libs Qt5Widgets) || exit 1
start_x_server "$work" || { echo "no X server" >&2; exit 1; }
start_system_tray "$work" || { echo "no system tray" >&2; exit 1; }

# tray_icon NAME: the window the program NAME docked into the tray panel.
tray_icon() {
  local panel
  panel=$(tray_panel)
  [ -n "$panel" ] || return 1
  x_call xwininfo -children -tree -id "$panel" | awk -v name="\"$1\":" '$2 == name { print $1; exit }' |
    grep .
}
rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
cpu_ticks() { awk '{ sub(/.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }
# mib KIB: "12.3 MiB (12.9 MB)".
mib() { awk -v k="$1" 'BEGIN { printf "%.1f MiB (%.1f MB)", k / 1024, k * 1.024 / 1000 }'; }
menu_window() {
  local window
  for window in $(x_call xdotool search --onlyvisible --class '^dimwell$' 2>/dev/null); do
    [ "$(x_call xdotool getwindowname "$window" 2>/dev/null)" != Dimwell ] &&
      [ "$(window_geometry "$window" | cut -d ' ' -f 3)" -gt "$MENU_LEAST_WIDTH" ] &&
      { echo "$window"; return 0; }
  done
  return 1
}
settings_closed() { ! settings_window dimwell >/dev/null; }

"$program" --demo >/dev/null 2>"$work/dimwell.log" &
dimwell=$!
program_pids+=("$dimwell")
"$reference" >/dev/null 2>&1 &
yardstick=$!
program_pids+=("$yardstick")
if ! wait_until "$START_SECONDS" grep -q '\] Dump:' "$work/dimwell.log" ||
  ! wait_until "$START_SECONDS" tray_icon dimwell >/dev/null ||
  ! wait_until "$START_SECONDS" tray_icon qt_tray_reference >/dev/null; then
  echo "the programs did not dock in the tray:" >&2
  cat "$work/dimwell.log" >&2
  exit 1
fi
sleep "$SETTLE_SECONDS"

start_dimwell=$(rss_kib "$dimwell")
start_yardstick=$(rss_kib "$yardstick")
cpu_dimwell=$(cpu_ticks "$dimwell")
cpu_yardstick=$(cpu_ticks "$yardstick")
sleep "$idle"
ticks_per_second=$(getconf CLK_TCK)
per_minute() { echo $((($1 - $2) * 1000 * 60 / ticks_per_second / idle)); }
idle_cpu_dimwell=$(per_minute "$(cpu_ticks "$dimwell")" "$cpu_dimwell")
idle_cpu_yardstick=$(per_minute "$(cpu_ticks "$yardstick")" "$cpu_yardstick")
idle_dimwell=$(rss_kib "$dimwell")
idle_yardstick=$(rss_kib "$yardstick")

# Settings from the tray menu, as a user opens it; closed with the window's close button.
read -r x y w h < <(window_geometry "$(tray_icon dimwell)")
x_call xdotool mousemove "$((x + w / 2))" "$((y + h / 2))" sleep 0.2 click 3
wait_until "$REACTION_SECONDS" menu_window >/dev/null || { echo "no tray menu" >&2; exit 1; }
for ((i = 0; i < MENU_SETTINGS_FROM_END; i++)); do x_call xdotool key Up; done
x_call xdotool key Return
window=$(wait_until "$REACTION_SECONDS" settings_window dimwell >/dev/null &&
  settings_window dimwell) || { echo "the settings window did not open" >&2; exit 1; }
sleep "$SETTLE_SECONDS"
open_dimwell=$(rss_kib "$dimwell")
python3 scripts/figures/close_window.py "$window"
wait_until "$REACTION_SECONDS" settings_closed || { echo "the settings window stayed" >&2; exit 1; }
sleep "$SETTLE_SECONDS"
closed_dimwell=$(rss_kib "$dimwell")

echo "Resident memory and idle CPU on Xvfb with trayer; dimwell --demo / Qt 5 tray reference:"
echo "  after start-up:         $(mib "$start_dimwell") / $(mib "$start_yardstick")"
echo "  after $idle s idle:      $(mib "$idle_dimwell") / $(mib "$idle_yardstick")"
echo "  CPU per idle minute:    $idle_cpu_dimwell ms / $idle_cpu_yardstick ms"
echo "  settings window open:   $(mib "$open_dimwell")"
echo "  ... and closed again:   $(mib "$closed_dimwell")"
