#!/usr/bin/env bash
# Starts `dimwell --demo` (on the session bus this test runs in, Qt's offscreen platform), waits
# for the end of its start-up in its log on stderr, sends a termination signal and expects a clean
# exit (status 0) that keeps the settings file as it was: a bounded check of the program's start
# and its end-of-session path, once for each of SIGTERM, SIGINT and SIGHUP (a closed terminal).
set -euo pipefail
program=$1
log=$(mktemp)
# The settings file of this run only, neither the user's nor another run's.
XDG_CONFIG_HOME=$(mktemp -d)
export XDG_CONFIG_HOME
trap 'rm -rf "$log" "$XDG_CONFIG_HOME"' EXIT
settings=$XDG_CONFIG_HOME/dimwell/settings
mkdir -p "$(dirname "$settings")"
printf 'color=FF8000\nstep=10\nsync=true\n' >"$settings"

for signal in TERM INT HUP; do
  : >"$log"
  "$program" --demo 2>"$log" &
  pid=$!
  # The dump of the device table and the texts is the last entry of start-up.
  for _ in $(seq 100); do
    grep -q '] Dump:' "$log" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if ! grep -q '] Dump:' "$log"; then
    echo "no start-up dump in the log:"; cat "$log"; kill "$pid" 2>/dev/null || true; exit 1
  fi
  kill -"$signal" "$pid"
  status=0
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "still running 10 s after SIG$signal"; kill -KILL "$pid"; cat "$log"; exit 1
  fi
  wait "$pid" || status=$?
  if [ "$status" -ne 0 ]; then cat "$log"; echo "SIG$signal: exit status $status"; exit 1; fi
  for line in 'color=FF8000' 'step=10' 'sync=true'; do
    grep -qxF "$line" "$settings" || { echo "SIG$signal: lost \"$line\""; cat "$settings"; exit 1; }
  done
  echo "SIG$signal: exit status 0, settings kept"
done
