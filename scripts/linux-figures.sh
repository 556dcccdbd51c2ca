#!/usr/bin/env bash
# Figures of the native Linux program on the demo machine: resident memory once start-up is done,
# and the CPU time it takes per minute while it idles with the 100 ms brightness tick running.
#
#   scripts/linux-figures.sh [BUILD_DIR [IDLE_SECONDS]]
#
# BUILD_DIR holds the built program (default build/release-linux, where scripts/run.sh builds it); IDLE_SECONDS the idle stretch measured
# (default 60). The program runs without a screen (Qt's offscreen platform) on a private session
# bus, so the figures leave out what a desktop's tray host and X server take on its behalf.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/release-linux}
idle=${2:-60}
program=$build/src/platform/linux/qt/dimwell
[ -x "$program" ] || { echo "build the program first: no $program" >&2; exit 1; }

pid=""
program_pid=""
work=$(mktemp -d)
# The program first: ending its session bus alone would leave it running.
stop() {
  local p
  for p in $program_pid $pid; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap stop EXIT
export XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=offscreen

dbus-run-session -- "$program" --demo >/dev/null 2>"$work/log" &
pid=$!
# The dump of the device table closes start-up.
for _ in $(seq 1 100); do
  grep -q "Dump:" "$work/log" 2>/dev/null && break
  sleep 0.1
done
grep -q "Dump:" "$work/log" || { echo "start-up did not finish:" >&2; cat "$work/log" >&2; exit 1; }
# dbus-run-session's child is the program.
program_pid=$(pgrep -P "$pid" -x dimwell || pgrep -P "$pid" | head -n 1)
sleep 2

rss_kib=$(awk '/^VmRSS:/ {print $2}' "/proc/$program_pid/status")
ticks_per_second=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$program_pid/stat"; }
before=$(cpu_ticks)
sleep "$idle"
after=$(cpu_ticks)

cpu_ms=$(((after - before) * 1000 / ticks_per_second))
echo "resident memory after start-up: $((rss_kib / 1024)) MiB ($rss_kib KiB)"
echo "CPU time while idle: $cpu_ms ms in $idle s, $((cpu_ms * 60 / idle)) ms per minute"
