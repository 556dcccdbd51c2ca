#!/usr/bin/env bash
# Builds the native Linux program (Release, in build/release-linux) and starts it on your desktop.
# Its number appears in the system tray; turn the wheel over it, click it, right-click it for the
# menu. The service log is printed here as it grows; Ctrl+C ends the program as Exit does.
#
# Restart in the tray menu starts a new instance of the program, which outlives the one that
# started it and is no child of this script. So the script does not follow one process: every
# instance it started, and every instance started by one of those, carries a mark in its
# environment, and the script runs until none is left. Ctrl+C ends whichever runs then.
#
# On a machine without a screen the program can control (no laptop panel under
# /sys/class/backlight and no I2C bus of a connected screen for DDC/CI, as in a virtual machine)
# it starts as `dimwell --demo`, on a simulated laptop panel and two monitors.
#
# The icon is a status notifier item, which KDE Plasma, GNOME with the AppIndicator extension and
# most panels show; without such a host it docks into the X11 system tray. When the desktop has
# neither, a small tray (trayer) is started at the top right for as long as the program runs.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): the program needs one to show" \
    "its tray icon." >&2
  exit 1
fi

# What building and running the program needs, not what the tests need.
scripts/install-deps.sh run
build=build/release-linux
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDIMWELL_BUILD_TESTS=OFF
cmake --build "$build" --target dimwell
program=$(readlink -f "$build/src/platform/linux/qt/dimwell")

# A screen the program can control: a backlight, or a connected DRM connector with an I2C bus.
controllable_screen() {
  local entry connector bus
  for entry in /sys/class/backlight/*; do
    [ -e "$entry" ] && return 0
  done
  for connector in /sys/class/drm/card*-*; do
    [ "$(cat "$connector/status" 2>/dev/null)" = connected ] || continue
    for bus in "$connector"/ddc "$connector"/i2c-*; do
      [ -e "$bus" ] || continue
      [ -e "/dev/$(basename "$(readlink -f "$bus")")" ] && return 0
    done
  done
  return 1
}

status_notifier_host() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.kde.StatusNotifierWatcher 2>/dev/null |
    grep -q 'boolean true'
}

trayer_pid=""
# The mark of this run's instances: the program passes its environment on to the instance that
# Restart starts.
export DIMWELL_RUN_SESSION="run.sh-$$"

# The process ids of the running instances that carry the mark.
instances() {
  local environ pid
  for environ in /proc/[0-9]*/environ; do
    pid=${environ#/proc/}
    pid=${pid%/environ}
    [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$program" ] || continue
    tr '\0' '\n' <"$environ" 2>/dev/null | grep -qx "DIMWELL_RUN_SESSION=$DIMWELL_RUN_SESSION" &&
      echo "$pid"
  done
}

# Ends the running instances as the desktop's session end does (SIGTERM), then the tray.
stop() {
  local pid
  for pid in $(instances); do kill -TERM "$pid" 2>/dev/null || true; done
  for _ in $(seq 100); do
    [ -z "$(instances)" ] && break
    sleep 0.1
  done
  if [ -n "$trayer_pid" ]; then
    kill "$trayer_pid" 2>/dev/null || true
    wait "$trayer_pid" 2>/dev/null || true
  fi
}
trap stop EXIT
trap 'exit 130' INT TERM
if ! status_notifier_host && [ -n "${DISPLAY:-}" ] && ! python3 tests/e2e/system_tray.py; then
  echo "This desktop has no system tray: starting trayer at the top right of the screen."
  trayer --edge top --align right --widthtype request --height 24 >/dev/null 2>&1 &
  trayer_pid=$!
  for _ in $(seq 50); do
    python3 tests/e2e/system_tray.py && break
    sleep 0.2
  done
fi

options=()
if ! controllable_screen; then
  echo "No screen here that the program can control: starting dimwell --demo on a simulated" \
    "laptop panel and two monitors."
  options+=(--demo)
fi
echo "Starting dimwell; end it with Exit in its tray menu or with Ctrl+C."
"$program" "${options[@]}" &
first=$!
wait "$first" || true
# Restart left a successor; follow it (and its own successors) until the last one ends.
while [ -n "$(instances)" ]; do
  sleep 0.5
done
