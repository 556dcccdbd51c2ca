#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks for Dimwell. Does nothing when every package is
# already there.
#
#   scripts/install-deps.sh        everything to build and test (scripts/test.sh)
#   scripts/install-deps.sh run    only what building and running the native Linux program needs
#                                  (scripts/run.sh)
set -euo pipefail

# The native build: the logic, its tests and benchmarks.
native=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev libssl-dev
  clang-format)
# The fuzz targets: clang with libFuzzer and the sanitizer runtimes.
fuzzing=(clang libclang-rt-14-dev)
# The Windows program, for 32- and 64-bit Windows; its icon is drawn at build time.
windows=(g++-mingw-w64-x86-64-win32 g++-mingw-w64-i686-win32 mingw-w64-tools python3)
# Its end-to-end tests: Wine on a private X server with a system tray, driven with xdotool and
# checked on screenshots. The X libraries are the ones Wine's display driver loads at run time
# (rendering, screen layout, input, cursors), which Debian lists only as recommendations.
e2e=(wine wine64 xvfb xdotool imagemagick trayer x11-utils
  libxrender1 libxrandr2 libxinerama1 libxi6 libxcursor1 libxcomposite1 libxfixes3)

# Building and running the native Linux program: Qt 5 widgets and D-Bus, KDE's status notifier
# item, libddcutil, xcb (it hears an X11 system tray start), libudev (it hears screens plugged in
# and out), OpenSSL (the demo machine's SHA-1);
# dbus-send and python3, with which scripts/run.sh looks for a tray, and trayer, the tray it
# starts on a desktop without one.
run=(cmake ninja-build g++ pkg-config qtbase5-dev libkf5notifications-dev libddcutil-dev
  libxcb1-dev libudev-dev libssl-dev dbus-bin python3 trayer)
# Its tests: a private D-Bus daemon and the locale sources (a test builds a locale), the face its
# text tests draw with, and real tray hosts (xfce4-panel with its configuration service xfconf,
# lxqt-panel).
linux=(dbus-daemon locales fonts-dejavu-core xfce4-panel xfconf lxqt-panel)
# Its Debian package: the libraries' package names for its dependencies, and a check of its
# desktop entry.
packaging=(dpkg-dev desktop-file-utils)

if [ "${1:-}" = run ]; then
  wanted=("${run[@]}")
else
  wanted=("${run[@]}" "${native[@]}" "${fuzzing[@]}" "${windows[@]}" "${e2e[@]}" "${linux[@]}"
    "${packaging[@]}")
fi
missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
