#!/usr/bin/env bash
# Builds the 64-bit Windows program and starts dimwell-demo.exe under Wine on your X display: the
# whole program on a simulated machine (a laptop panel and two DDC/CI monitors). Its number
# appears in the system tray; turn the wheel over it, click it, right-click it for the menu and
# the settings. The service log is printed here as it grows.
#
# Wine shows tray icons only in a system tray (the freedesktop.org System Tray Protocol, which
# most desktops offer, GNOME with an AppIndicator/tray extension). When the display has none, a
# small one (trayer) is started at the top right for as long as the program runs.
#
# The program runs in a Wine prefix of its own under build/win64, so its registry settings do not
# mix with those of your own Wine programs.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}" ]; then
  echo "No X display (DISPLAY is not set): the program needs one to show its tray icon." >&2
  exit 1
fi

scripts/install-deps.sh
build=build/win64
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/mingw-x86_64.cmake"
cmake --build "$build" --target dimwell_demo

export WINEPREFIX="$PWD/$build/wineprefix"
if [ ! -d "$WINEPREFIX" ]; then
  echo "Making the Wine prefix $WINEPREFIX ..."
  # The program needs neither .NET nor a web browser engine; without the overrides wineboot
  # offers to download Mono and Gecko.
  WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i
fi

trayer_pid=""
demo_pid=""
stop() {
  local pid
  for pid in "$demo_pid" "$trayer_pid"; do
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
  done
}
trap stop EXIT
if ! python3 tests/e2e/system_tray.py; then
  echo "This display has no system tray: starting trayer at the top right of the screen."
  trayer --edge top --align right --widthtype request --height 24 >/dev/null 2>&1 &
  trayer_pid=$!
  for _ in $(seq 50); do
    python3 tests/e2e/system_tray.py && break
    sleep 0.2
  done
fi

echo "Starting dimwell-demo.exe; end it with Exit in its tray menu."
# Wine prints the program's debugger output, a copy of its service log, on its "seh" channel.
# It goes to a file that is followed while the program runs: Wine's own background processes
# inherit the program's output and would hold a pipe open after the program has ended.
wine_log="$build/dimwell-demo.wine.log"
WINEDEBUG=-all,warn+seh wine "$build/src/platform/win32/dimwell-demo.exe" 2>"$wine_log" &
demo_pid=$!
tail -n +1 -f --pid="$demo_pid" "$wine_log" | python3 tests/e2e/service_log.py
