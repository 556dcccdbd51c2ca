#!/usr/bin/env bash
# Fault trials of the native Linux program's settings and its life in a user session, on a private
# session bus with Qt's offscreen platform (no display needed):
#  - two starts at once: one program runs; the other asks it for its settings window and ends (0);
#  - a FIFO at the settings path: the start goes on at once, with one line, the FIFO untouched;
#  - long lines (10 MB first, 2 MB in the middle): every other setting kept, byte for byte;
#  - a read-only configuration directory and a full file system (a small tmpfs, in a mount
#    namespace of its own; needs root): the old file stays byte for byte, one line, and writes
#    resume once space is freed.
# Each trial prints its figure. (The kill -9 loop runs in linux_system_test, the signals in
# tests/linux/qt/program_start_test.sh.)
#
#   tests/e2e/linux_settings_trials.sh BUILD_DIR
#
# The programs' logs land in BUILD_DIR/e2e-linux-settings, emptied first. The last line is
# "N passed, M failed"; the exit code is non-zero when any check failed.
set -uo pipefail

# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
linux_e2e_start "$@"
out="$build/e2e-linux-settings"
rm -rf "$out"
mkdir -p "$out"
trap e2e_cleanup EXIT
export QT_QPA_PLATFORM=offscreen

readonly START_SECONDS=20
readonly END_SECONDS=10
readonly SETTINGS_LINES=$'sync=true\ntrack=true\ncolor=FF8000\nstep=20\nlang=English\nmodel=true\nhide=true\nfont=Arial\n'

started() { grep -qs '] Dump:' "$1"; }
ended() { ! process_running "$1"; }
# stop PID: SIGTERM; the exit status in `status` (124 when it did not end in time).
stop() {
  kill -TERM "$1" 2>/dev/null
  if ! wait_until "$END_SECONDS" ended "$1"; then
    kill -KILL "$1" 2>/dev/null
    wait "$1" 2>/dev/null
    status=124
    return
  fi
  status=0
  wait "$1" || status=$?
}
# start_demo CONFIG_DIR LOG: `dimwell --demo` on that configuration directory; pid in program_pid.
start_demo() {
  XDG_CONFIG_HOME=$1 "$program" --demo >>"$2.out" 2>"$2" &
  program_pid=$!
  program_pids+=("$program_pid")
}
settings_lines() { grep -cF -e "settings file" -e "registry" "$1"; }

# --- two starts at once ----------------------------------------------------------------------
config="$out/two"
start_demo "$config" "$out/two-a.log"
first=$program_pid
start_demo "$config" "$out/two-b.log"
second=$program_pid
one_ended() { ended "$first" || ended "$second"; }
wait_until "$START_SECONDS" one_ended
if ended "$first"; then runner=$second runner_log=$out/two-b.log other=$first other_log=$out/two-a.log
else runner=$first runner_log=$out/two-a.log other=$second other_log=$out/two-b.log; fi
other_status=0
wait "$other" || other_status=$?
check "two starts at once: one ends with status 0 ($other_status)" [ "$other_status" -eq 0 ]
check "... saying the program runs already" grep -q 'runs already in this session' "$other_log"
wait_until "$START_SECONDS" started "$runner_log"
check "... the other runs on" process_running "$runner"
wait_until 5 grep -q 'Another start of Dimwell asked for the settings window' "$runner_log"
check "... and was asked for its settings window" \
  grep -q 'Another start of Dimwell asked for the settings window' "$runner_log"
# A third start, now that the first has started.
third_status=0
XDG_CONFIG_HOME=$config timeout "$START_SECONDS" "$program" --demo >/dev/null 2>"$out/two-c.log" ||
  third_status=$?
check "a later start ends at once with status 0 ($third_status)" [ "$third_status" -eq 0 ]
stop "$runner"
check "the running one ends on SIGTERM with status 0 ($status)" [ "$status" -eq 0 ]
echo "figure: two instances: 3 starts, 1 program ran, 2 asked it and ended with status 0"

# --- a FIFO at the settings path -------------------------------------------------------------
config="$out/fifo"
mkdir -p "$config/dimwell"
mkfifo "$config/dimwell/settings"
start_demo "$config" "$out/fifo.log"
check "a FIFO at the settings path: the start goes on" wait_until "$START_SECONDS" started "$out/fifo.log"
lines=$(settings_lines "$out/fifo.log")
check "... with one line about the settings file ($lines)" [ "$lines" -eq 1 ]
check "... naming the FIFO" grep -q 'settings file .* a FIFO' "$out/fifo.log"
stop "$program_pid"
check "... and ends on SIGTERM with status 0 ($status)" [ "$status" -eq 0 ]
check "... the FIFO still there" [ -p "$config/dimwell/settings" ]
echo "figure: FIFO: start not blocked, $lines line, exit status $status"

# --- long lines ------------------------------------------------------------------------------
long_line_trial() {
  local name=$1 before=$2 after=$3
  config="$out/$name"
  mkdir -p "$config/dimwell"
  printf '%s%s' "$before" "$after" >"$config/dimwell/settings"
  cp "$config/dimwell/settings" "$out/$name.before"
  start_demo "$config" "$out/$name.log"
  wait_until "$START_SECONDS" started "$out/$name.log"
  stop "$program_pid"
  check "$name: ends with status 0 ($status)" [ "$status" -eq 0 ]
  # The start writes the active device; every line before stays as it was.
  local size
  size=$(stat -c %s "$out/$name.before")
  check "$name: the file read before is kept byte for byte" \
    cmp -s -n "$size" "$out/$name.before" "$config/dimwell/settings"
  local missing=0 line
  while IFS= read -r line; do
    grep -qxF -- "$line" "$config/dimwell/settings" || missing=$((missing + 1))
  done <<<"${SETTINGS_LINES%$'\n'}"
  check "$name: all 8 settings kept ($missing missing)" [ "$missing" -eq 0 ]
  local reports
  reports=$(grep -c 'damaged line' "$out/$name.log")
  check "$name: the long line is reported once ($reports)" [ "$reports" -eq 1 ]
  echo "figure: $name: $((8 - missing)) of 8 settings kept, $reports report, file $size bytes kept"
}
long_line_trial long-first "junk=$(head -c 10000000 /dev/zero | tr '\0' x)"$'\n' "$SETTINGS_LINES"
long_line_trial long-middle "$(head -n 4 <<<"$SETTINGS_LINES")"$'\n'"junk=$(head -c 2000000 /dev/zero | tr '\0' y)"$'\n' \
  "$(tail -n 4 <<<"${SETTINGS_LINES%$'\n'}")"$'\n'

# --- a read-only configuration directory and a full file system ------------------------------
# Each in a mount namespace of its own, where the configuration directory is mounted read-only,
# or is a tmpfs that a filler file has filled.
if [ "$(id -u)" -ne 0 ] || ! unshare -m true 2>/dev/null; then
  echo "SKIP: the read-only and full file system trials need root and mount namespaces"
else
  # trial_in_namespace NAME SETUP: SETUP (shell text, with $config) runs in the namespace before
  # the program starts; the program's run follows there, then, with FREE set, a second run after
  # the filler is removed.
  unshare -m env program="$program" out="$out" START_SECONDS="$START_SECONDS" \
    bash -s <<'NAMESPACE' >"$out/namespace.out" 2>&1
set -u
started() { grep -qs '] Dump:' "$1"; }
run() {  # run CONFIG LOG: starts the demo, waits for its start, ends it; prints the status
  XDG_CONFIG_HOME=$1 "$program" --demo >/dev/null 2>"$2" &
  local pid=$! i
  for i in $(seq $((START_SECONDS * 10))); do started "$2" && break; sleep 0.1; done
  kill -TERM "$pid"; local status=0; wait "$pid" || status=$?
  echo "$status"
}
# Read-only: the directory is bound onto itself and remounted read-only.
config=$out/readonly
mkdir -p "$config/dimwell"
printf 'step=20\nactmon=none\n' >"$config/dimwell/settings"
cp "$config/dimwell/settings" "$out/readonly.before"
mount --bind "$config" "$config" && mount -o remount,bind,ro "$config"
echo "readonly status $(run "$config" "$out/readonly.log")"
umount "$config"
# Full: a tmpfs of 64 KiB holding the settings and a filler that takes the rest.
config=$out/full
mkdir -p "$config"
mount -t tmpfs -o size=64k tmpfs "$config"
mkdir -p "$config/dimwell"
printf 'step=20\nactmon=none\n' >"$config/dimwell/settings"
cp "$config/dimwell/settings" "$out/full.before"
dd if=/dev/zero of="$config/filler" bs=4k 2>/dev/null
echo "full status $(run "$config" "$out/full.log")"
cp "$config/dimwell/settings" "$out/full.after"
rm "$config/filler"
echo "freed status $(run "$config" "$out/freed.log")"
cp "$config/dimwell/settings" "$out/freed.after"
ls -A "$config/dimwell" >"$out/full.left"
umount "$config"
NAMESPACE
  cat "$out/namespace.out"
  status=$(sed -n 's/^readonly status //p' "$out/namespace.out")
  check "read-only configuration: ends with status 0 ($status)" [ "$status" = 0 ]
  check "... the old file byte for byte" cmp -s "$out/readonly.before" "$out/readonly/dimwell/settings"
  lines=$(settings_lines "$out/readonly.log")
  check "... one line about the settings file ($lines)" [ "$lines" -eq 1 ]
  check "... saying why" grep -q 'settings file .*Read-only file system' "$out/readonly.log"
  echo "figure: read-only directory: $lines line, old file kept, exit status $status"

  status=$(sed -n 's/^full status //p' "$out/namespace.out")
  check "full file system: ends with status 0 ($status)" [ "$status" = 0 ]
  check "... the old file byte for byte" cmp -s "$out/full.before" "$out/full.after"
  lines=$(settings_lines "$out/full.log")
  check "... one line about the settings file ($lines)" [ "$lines" -eq 1 ]
  check "... saying why" grep -q 'settings file .*No space left on device' "$out/full.log"
  status=$(sed -n 's/^freed status //p' "$out/namespace.out")
  freed_lines=$(settings_lines "$out/freed.log")
  check "space freed: the next start writes again ($freed_lines lines, status $status)" \
    [ "$freed_lines" -eq 0 ] && [ "$status" = 0 ]
  check "... the active device stored" bash -c "! grep -qx 'actmon=none' '$out/freed.after' && grep -q '^actmon=' '$out/freed.after'"
  check "... no temporary file left" [ "$(cat "$out/full.left")" = settings ]
  echo "figure: full file system: $lines line, old file kept byte for byte; after freeing: $freed_lines lines, written"
fi

summary
