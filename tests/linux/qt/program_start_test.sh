#!/usr/bin/env bash
# Starts `dimwell --demo` (on the session bus this test runs in, Qt's offscreen platform), waits
# for the end of its start-up in its log on stderr, sends SIGTERM and expects a clean exit that
# releases the icon: a bounded check of the program's start and its end-of-session path.
set -euo pipefail
program=$1
log=$(mktemp)
# The settings file of this run only, neither the user's nor another run's.
XDG_CONFIG_HOME=$(mktemp -d)
export XDG_CONFIG_HOME
trap 'rm -rf "$log" "$XDG_CONFIG_HOME"' EXIT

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
kill -TERM "$pid"
status=0
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "still running 10 s after SIGTERM"; kill -KILL "$pid"; cat "$log"; exit 1
fi
wait "$pid" || status=$?
cat "$log"
if [ "$status" -ne 0 ]; then echo "exit status $status"; exit 1; fi
