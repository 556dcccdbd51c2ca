#!/usr/bin/env bash
# Builds the Windows program and starts dimwell-demo.exe (the program on a simulated laptop panel
# and two DDC/CI monitors) under Wine on this display. The icon needs a system tray: when the
# desktop has none, trayer is started for the session.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
build=build/win64
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-x86_64.cmake
cmake --build "$build"

if [ -z "${DISPLAY:-}" ]; then
  echo "No X display: start a desktop session (or Xvfb) first." >&2
  exit 1
fi
if ! python3 tests/e2e/system_tray.py 2>/dev/null; then
  trayer --edge top --align right --widthtype request --height 24 --transparent false &
  trap 'kill $! 2>/dev/null' EXIT
fi
wine "$build/src/platform/win32/dimwell-demo.exe"
