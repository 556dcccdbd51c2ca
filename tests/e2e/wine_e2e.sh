#!/usr/bin/env bash
# End-to-end tests of the Windows program under Wine, on a private X server with a system tray.
#
#   tests/e2e/wine_e2e.sh BUILD_DIR
#
# BUILD_DIR is an x86_64 Windows build (dimwell.exe and dimwell-demo.exe under
# src/platform/win32). The tests write their screenshots, the programs' service logs and Wine's
# output to BUILD_DIR/e2e, which they empty first.
#
# dimwell.exe meets Wine's machine, which has neither the WMI service nor DDC/CI: it must log both
# and keep running. Run again while another program (tests/e2e/user_handle_hog.cpp) holds every
# USER handle of the session, its right-click handler fails in earnest: that must cost one ERROR
# line in its service log, not the program. dimwell-demo.exe runs the same program on a simulated laptop panel (device 1,
# at 40, levels 0..100 in steps of 10) and two monitors, and is driven with the mouse and the
# keyboard through its tray icon, tray menu and settings window. Wine answers
# Shell_NotifyIconGetRect with E_NOTIMPL, so the wheel over the icon cannot be tested here.
# Last, tests/e2e/screen_notices_check.cpp feeds the Windows platform's notices of changed screens
# the messages the system sends (a broadcast among them, which reaches every top-level window of
# the session) and reports each of its checks as one of these; then it listens while another
# program, tests/e2e/screen_change_broadcast.cpp, sends them as the system does, from outside.
#
# Each check prints a PASS or FAIL line; the last line is "N passed, M failed" and the exit code
# is non-zero when any check failed.

# Many functions here run only through check and wait_until, which shellcheck cannot follow.
# shellcheck disable=SC2317
set -uo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
build=$(cd "$1" && pwd) || exit 2
out="$build/e2e"
dimwell_exe="$build/src/platform/win32/dimwell.exe"
demo_exe="$build/src/platform/win32/dimwell-demo.exe"
handle_hog_exe="$build/tests/e2e/user_handle_hog.exe"
notices_check_exe="$build/tests/e2e/screen_notices_check.exe"
broadcast_exe="$build/tests/e2e/screen_change_broadcast.exe"

# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

# How long dimwell.exe must outlive its failed discovery.
readonly KEEPS_RUNNING_SECONDS=3
# The brightness loop applies a new value every 100 ms; the simulated panel answers in 30 ms.
readonly BRIGHTNESS_SETTLE_SECONDS=1.5
# Tray menu items, counted from the bottom: they always end with Settings, Restart, Exit.
readonly MENU_SETTINGS_FROM_END=3
readonly MENU_EXIT_FROM_END=1
# The demo machine's devices and the commands below them.
readonly DEMO_MENU_TEXT_ROWS=6
# Places in the settings window's client area, as laid out at 96 DPI.
readonly SETTINGS_CLIENT_SIZE="710 375"
readonly SYNC_CHECK_BOX_X=36          # settingsGroup at 15,10; syncBox at 15,47 in it, 256 x 17:
readonly SYNC_CHECK_BOX_Y=65          # the middle of its box
readonly SERVICE_TAB_X=$((311 + 385 / 2))  # infoTabs at 311,15, 385 wide: the second tab's
readonly SERVICE_TAB_Y=$((15 + 10))        # header lies right of the first, in its upper 20 px
# How long the screen notices' listener takes messages; it is stopped once they have come.
readonly LISTEN_SECONDS=120

# --- the scenarios' steps ---------------------------------------------------------------------

# open_tray_menu CLASS: right-clicks the one tray icon and waits for the menu; prints its window.
open_tray_menu() {
  local icon
  icon=$(tray_icons | head -n 1)
  [ -n "$icon" ] || return 1
  click_centre "$icon" 3
  wait_until "$REACTION_SECONDS" popup_menu "$1" >/dev/null || return 1
  popup_menu "$1"
}

# choose_from_end COUNT: in an open menu, the first Up selects the last item; Return chooses.
choose_from_end() {
  local key
  for ((key = 0; key < $1; key++)); do x_call xdotool key Up; done
  x_call xdotool key Return
}

# exit_from_tray_menu CLASS PID NAME: Exit removes the tray icon and ends the process.
exit_from_tray_menu() {
  if ! open_tray_menu "$1" >/dev/null; then
    fail "$3: the tray menu opens for Exit"
    return 1
  fi
  choose_from_end "$MENU_EXIT_FROM_END"
  check "$3: Exit removes the tray icon" wait_until "$SHUTDOWN_SECONDS" no_tray_icon
  check "$3: Exit ends the process with exit code 0" \
    wait_until "$SHUTDOWN_SECONDS" program_ended "$2"
}

# --- dimwell.exe on Wine's machine --------------------------------------------------------------

test_program_without_devices() {
  local log="$out/dimwell.wine.log"
  start_program "$dimwell_exe" "$log"
  local pid=$program_pid
  if ! check "dimwell.exe starts up (its service log shows the dump)" \
    wait_until "$STARTUP_SECONDS" log_has_entry "$log" '\] Dump:'; then
    return 1
  fi
  service_log "$log" >"$out/dimwell.log"
  check "dimwell.exe logs that the WMI service is missing" \
    log_has_entry "$log" '\] ERROR!  Service "winmgmt" \(WMI\) is down!'
  check "dimwell.exe logs the failing DDC/CI (dxva2) call" log_has_entry "$log" \
    '\] ERROR!  Error while getting the number of monitors associated with virtmon [0-9]+: .+'
  sleep "$KEEPS_RUNNING_SECONDS"
  check "dimwell.exe keeps running ${KEEPS_RUNNING_SECONDS}s after start-up" process_running "$pid"
  check "dimwell.exe shows its icon in the tray" wait_until "$REACTION_SECONDS" one_tray_icon &&
    exit_from_tray_menu dimwell.exe "$pid" dimwell.exe
  # Whatever failed above, the demo must find the tray empty.
  stop_process "$pid"
}

# --- a handler of dimwell.exe that fails ---------------------------------------------------------

# The hog has taken every USER handle of the session.
hog_holds_handles() {
  [ -s "$1" ]
}

# While another program holds every USER handle, the tray menu cannot be made: the handler of the
# right click fails. The program logs it and goes on; once the handles are back, the menu opens.
test_program_survives_handler_error() {
  local log="$out/dimwell-handler-error.wine.log" hog_out="$out/user_handle_hog.out"
  start_program "$dimwell_exe" "$log"
  local pid=$program_pid
  if ! wait_until "$STARTUP_SECONDS" log_has_entry "$log" '\] Dump:' ||
    ! wait_until "$REACTION_SECONDS" one_tray_icon; then
    fail "dimwell.exe starts again for the handler error"
    stop_process "$pid"
    return 1
  fi
  wine "$handle_hog_exe" >"$hog_out" 2>/dev/null &
  local hog=$!
  program_pids+=("$hog")
  if check "another program takes every USER handle" \
    wait_until "$STARTUP_SECONDS" hog_holds_handles "$hog_out"; then
    click_centre "$(tray_icons | head -n 1)" 3
    check "dimwell.exe logs the failed right click as one ERROR line" \
      wait_until "$REACTION_SECONDS" log_has_entry "$log" \
      '\] ERROR!  Tray icon handler TextTrayIcon1MouseUp failed: CreatePopupMenu.*'
  fi
  stop_process "$hog"
  sleep "$KEEPS_RUNNING_SECONDS"
  service_log "$log" >"$out/dimwell-handler-error.log"
  check "dimwell.exe keeps running after the handler error" process_running "$pid" &&
    exit_from_tray_menu dimwell.exe "$pid" "dimwell.exe after the handler error"
  stop_process "$pid"
}

# --- dimwell-demo.exe on the simulated machine ---------------------------------------------------

test_demo() {
  local log="$out/dimwell-demo.wine.log" class=dimwell-demo.exe
  start_program "$demo_exe" "$log"
  local pid=$program_pid
  check "demo starts up (its service log shows the dump)" \
    wait_until "$STARTUP_SECONDS" log_has_entry "$log" '\] Dump:' || return 1
  check "demo shows its icon in the tray" wait_until "$REACTION_SECONDS" one_tray_icon || return 1
  tray_screenshot "$out/tray_icon.png"
  check "the tray icon shows a number (white pixels)" \
    test "$(bright_pixels "$out/tray_icon.png")" -gt 0

  test_tray_menu "$class" || return 1
  test_settings_window "$class" || return 1
  test_dimming_click "$log" "$(tray_icons)"
  service_log "$log" >"$out/dimwell-demo.log"
  exit_from_tray_menu "$class" "$pid" demo
}

test_tray_menu() {
  local menu
  if ! menu=$(open_tray_menu "$1"); then
    fail "a right click on the tray icon opens the menu"
    return 1
  fi
  pass "a right click on the tray icon opens the menu"
  settled_screenshot "$menu" "$out/menu.png"
  local rows
  rows=$(text_rows "$out/menu.png")
  check "the menu lists the three devices, then Settings, Restart, Exit ($rows rows of text)" \
    test "$rows" -eq "$DEMO_MENU_TEXT_ROWS"
  choose_from_end "$MENU_SETTINGS_FROM_END"
}

settings_client_size_matches() {
  local size
  size=$(window_geometry "$1" | cut -d ' ' -f 3,4)
  [ "$size" = "$SETTINGS_CLIENT_SIZE" ]
}

service_tab_shown() {
  settled_screenshot "$1" "$out/settings_service.png" &&
    images_differ "$out/settings_documentation.png" "$out/settings_service.png"
}

test_settings_window() {
  if ! wait_until "$REACTION_SECONDS" settings_window "$1" >/dev/null; then
    fail "Settings in the tray menu shows the settings window"
    return 1
  fi
  pass "Settings in the tray menu shows the settings window"
  local window
  window=$(settings_window "$1")
  check "the settings window has its client size at 96 DPI ($SETTINGS_CLIENT_SIZE)" \
    settings_client_size_matches "$window"
  check "the settings window paints" \
    settled_screenshot "$window" "$out/settings_documentation.png" || return 1

  click_in "$window" "$SERVICE_TAB_X" "$SERVICE_TAB_Y"
  check "a click on the second tab shows the service information" \
    wait_until "$REACTION_SECONDS" service_tab_shown "$window"

  click_in "$window" "$SYNC_CHECK_BOX_X" "$SYNC_CHECK_BOX_Y"
  check "checking \"Synchronize brightness\" writes the registry value sync" \
    wait_until "$REACTION_SECONDS" registry_value_present sync
  click_in "$window" "$SYNC_CHECK_BOX_X" "$SYNC_CHECK_BOX_Y"
  check "unchecking \"Synchronize brightness\" deletes the registry value sync" \
    wait_until "$REACTION_SECONDS" registry_value_absent sync
}

# The demo's devices confirm a change on its first read-back, as good hardware does: the service
# log stays quiet during normal use, with no failed check.
quiet_log() {
  ! grep . "$1"
}

icon_changed() {
  settled_screenshot "$1" "$out/icon_after.png" &&
    images_differ "$out/icon_before.png" "$out/icon_after.png"
}

# less_white_shown BEFORE AFTER: white pixel counts of the icon; it still shows a number, a
# shorter one.
less_white_shown() {
  [ "$2" -gt 0 ] && [ "$2" -lt "$1" ]
}

test_dimming_click() {
  local log=$1 icon=$2 lines_before
  lines_before=$(debug_output_count "$log")
  # Wine may repaint the icon once after docking it: the image to compare with is the last one.
  settled_screenshot "$icon" "$out/icon_before.png"
  click_centre "$icon" 1
  check "a left click changes the number in the tray icon" \
    wait_until "$REACTION_SECONDS" icon_changed "$icon"
  tray_screenshot "$out/tray_icon_dimmed.png"
  local before after
  before=$(bright_pixels "$out/icon_before.png")
  after=$(bright_pixels "$out/icon_after.png")
  check "the dimmed panel's number has fewer digits (white pixels $before -> $after)" \
    less_white_shown "$before" "$after"
  sleep "$BRIGHTNESS_SETTLE_SECONDS"
  service_log "$log" "$lines_before" >"$out/dimming.log"
  check "the service log shows nothing after the click (no failed check)" \
    quiet_log "$out/dimming.log"
}

# --- the notices that the screens may have changed ----------------------------------------------

# The check program prints PASS and FAIL lines of its own; each counts here as one check.
test_screen_notices() {
  local output="$out/screen_notices.out" line
  timeout "$WINE_CALL_SECONDS" wine "$notices_check_exe" >"$output" 2>"$out/screen_notices.wine.log"
  local status=$?
  while IFS= read -r line; do
    line=${line%$'\r'}
    case $line in
      "PASS: "*) pass "screen notices: ${line#PASS: }" ;;
      "FAIL: "*) fail "screen notices: ${line#FAIL: }" ;;
    esac
  done <"$output"
  check "the screen notices' check program ends with exit code 0 (it was $status)" \
    test "$status" -eq 0
}

# notices_heard OUTPUT COUNT: the listener has printed COUNT notices, no more.
notices_heard() {
  [ "$(grep -c '^notice' "$1")" -eq "$2" ]
}

# The system's messages come from other processes, their device records copied across.
test_screen_notices_from_another_program() {
  local output="$out/screen_notices_listen.out" sent="$out/screen_change_broadcast.out" kind
  local heard=0
  wine "$notices_check_exe" --listen "$LISTEN_SECONDS" >"$output" 2>/dev/null &
  local listener=$!
  program_pids+=("$listener")
  if check "the screen notices' listener starts" \
    wait_until "$STARTUP_SECONDS" grep -q '^listening' "$output"; then
    for kind in display monitor-arrival monitor-removal; do
      timeout "$WINE_CALL_SECONDS" wine "$broadcast_exe" "$kind" >>"$sent" 2>&1
      heard=$((heard + 1))
      check "another program's $kind message is one notice" \
        wait_until "$REACTION_SECONDS" notices_heard "$output" "$heard"
    done
  fi
  stop_process "$listener"
}

# --- main -------------------------------------------------------------------------------------

trap e2e_cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

rm -rf "$out"
mkdir -p "$out"

missing=()
for tool in Xvfb trayer xdotool xwininfo import convert compare mogrify wine wineboot wineserver \
  python3 timeout; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
for exe in "$dimwell_exe" "$demo_exe" "$handle_hog_exe" "$notices_check_exe" "$broadcast_exe"; do
  [ -f "$exe" ] || missing+=("$exe")
done
if [ ${#missing[@]} -gt 0 ]; then
  fail "missing: ${missing[*]}"
  summary
  exit 1
fi

if check "a private X server starts" start_x_server "$out" &&
  check "a system tray runs on it" start_system_tray "$out" &&
  check "a new Wine prefix is made" start_wine "$out"; then
  start_session_keeper "$out"
  test_program_without_devices
  test_program_survives_handler_error
  test_demo
  test_screen_notices
  test_screen_notices_from_another_program
fi
summary
passed=$?
e2e_cleanup
# A prefix takes hundreds of megabytes; one that failed a check stays for a look.
if [ "$passed" -eq 0 ] && [ -n "${WINEPREFIX:-}" ]; then rm -rf "$WINEPREFIX"; fi
exit "$passed"
