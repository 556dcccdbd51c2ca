#!/usr/bin/env bash
# End-to-end test of the native Linux program's status notifier item over D-Bus: `dimwell --demo`
# and a tray host of the test's own (tests/linux/e2e/sni_host.cpp) on a private session bus, with
# Qt's offscreen platform, so no display is needed. The host takes the item's registration and
# plays the user at a desktop panel: it reads the icon, turns the wheel, clicks, picks another
# screen from the menu and chooses Exit; it prints a PASS or FAIL line per check.
#
#   tests/e2e/linux_sni_e2e.sh BUILD_DIR
#
# BUILD_DIR is a native build (src/platform/linux/qt/dimwell, tests/linux/e2e/sni_host). The
# icons the host read and both programs' output land in BUILD_DIR/e2e-linux-sni, emptied first.
# The last line is "N passed, M failed"; the exit code is non-zero when any check failed.
set -uo pipefail

# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
linux_e2e_start "$@"
out="$build/e2e-linux-sni"
host="$build/tests/linux/e2e/sni_host"

# The host's own waits are bounded (30 s for the registration, 5 s a reaction); this bounds the
# whole run, should one of the programs hang.
readonly HOST_RUN_SECONDS=120

host_ready() {
  grep -qs '^watcher ready$' "$out/sni_host.out"
}

# host_finished PID: the host has ended (whatever its exit code).
host_finished() {
  ! process_running "$1"
}

trap e2e_cleanup EXIT
rm -rf "$out"
mkdir -p "$out"
# The settings file of this run only: the program starts as it does the first time.
export XDG_CONFIG_HOME="$out/config"
export QT_QPA_PLATFORM=offscreen
# In a sanitized build, the offscreen platform's one leaked screen is not the program's.
export LSAN_OPTIONS="suppressions=$E2E_DIR/../linux/qt/offscreen.lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

"$host" "$out" >"$out/sni_host.out" 2>"$out/sni_host.err" &
host_pid=$!
program_pids+=("$host_pid")
check "the tray host owns the watcher's name" wait_until "$REACTION_SECONDS" host_ready || {
  summary
  exit 1
}

"$program" --demo 2>"$out/dimwell.log" &
program_pid=$!
program_pids+=("$program_pid")

if wait_until "$HOST_RUN_SECONDS" host_finished "$host_pid"; then
  wait "$host_pid"
  host_status=$?
else
  host_status=timeout
fi
# The host's own checks, counted as this script's.
while read -r line; do
  case "$line" in
    PASS:*) pass "${line#PASS: }" ;;
    FAIL:*) fail "${line#FAIL: }" ;;
    *) echo "$line" ;;
  esac
done <"$out/sni_host.out"
check "the tray host ran to its end (exit status $host_status)" test "$host_status" = 0
check "Exit ends the program with exit code 0" \
  wait_until "$SHUTDOWN_SECONDS" program_ended "$program_pid"
check "no ERROR line in the program's log" bash -c "! grep -qF 'ERROR!' '$out/dimwell.log'"
summary
