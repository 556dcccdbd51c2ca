#!/usr/bin/env bash
# End-to-end tests of dimwell.exe under Wine on a simulated machine: its real WMI, DDC/CI and
# display-enumeration code meets stand-in system libraries (tests/wine/standin) that answer from
# a machine file which this script writes, changes while the program runs and whose call log it
# reads back.
#
#   tests/e2e/wine_machine_e2e.sh WINDOWS_BUILD_DIR SIM_BUILD_DIR
#
# WINDOWS_BUILD_DIR is an x86_64 Windows build (programs and stand-ins), SIM_BUILD_DIR a Linux
# build with the tests, whose sim-machine-dump gives the simulated platform's dump of the same
# machine. Output goes to WINDOWS_BUILD_DIR/e2e-machine, which is emptied first.
#
# The machine: behind Wine's one display, a laptop panel (WMI, at 40, levels 0..100 in steps of
# 10) and a DDC/CI monitor (0..100, at 70, model U2415). The panel is the monitor device Wine
# lists for its display; the DDC/CI monitor, its second physical monitor, has no monitor device of
# its own there and so an empty PNP path. Last, the DDC/CI monitor is left out of the machine at
# start-up, plugged in, unplugged and plugged in again while the program runs; Wine's system sends
# no notice of that, so tests/e2e/screen_change_broadcast.cpp sends the messages Windows would.
#
# Each check prints a PASS or FAIL line; the last line is "N passed, M failed" and the exit code
# is non-zero when any check failed.

# Many functions here run only through check and wait_until, which shellcheck cannot follow.
# shellcheck disable=SC2317
set -uo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 WINDOWS_BUILD_DIR SIM_BUILD_DIR" >&2
  exit 2
fi
build=$(cd "$1" && pwd) || exit 2
sim_build=$(cd "$2" && pwd) || exit 2
out="$build/e2e-machine"
dimwell_exe="$build/src/platform/win32/dimwell.exe"
standins="$build/tests/wine/standin"
sim_dump="$sim_build/tests/wine/sim-machine-dump"
broadcast_exe="$build/tests/e2e/screen_change_broadcast.exe"

# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

readonly SERVICE_START_SECONDS=60
# Tracking reads the panel about every 0.9 s; a screenshot of the icon takes a few tenths more.
readonly TRACKING_SECONDS=2
# Sixteen failed ticks of 100 ms each, plus the time the failing calls take.
readonly DISABLE_SECONDS=15
# After a change has arrived, the calls that would follow it if the program misbehaved.
readonly QUIET_SECONDS=1.5
readonly FAILED_TICKS_TO_DISABLE=16
# Tray menu items, counted from the bottom: device 1, device 2, (separator), Settings, Restart,
# Exit. The keyboard passes over the separator.
readonly MENU_EXIT_FROM_END=1
readonly MENU_SECOND_DEVICE_FROM_END=4
# Rows of text in the tray menu besides one for each device there: Settings, Restart, Exit.
readonly MENU_COMMAND_ROWS=3
# A notice of changed screens is acted on after a second of quiet; discovery, the merge and the
# rebuilt menu take up to two more.
readonly REDISCOVERY_SECONDS=4
# What the program reads from the machine below.
readonly PANEL_BRIGHTNESS=40
readonly PANEL_KEYS_BRIGHTNESS=60
readonly MONITOR_BRIGHTNESS=70
readonly MONITOR_HANDLE=2
readonly MONITOR_MODEL=U2415
readonly WMI_SET_TIMEOUT=3
# The DDC/CI monitor has no PNP path: its device key is the SHA-1 digest of the empty text.
readonly MONITOR_KEY=da39a3ee5e6b4b0d3255bfef95601890afd80709
readonly LOCATOR_CLASS='{D2DCE45D-3C25-49C8-B444-1D1C68A044F9}'
readonly SETTINGS_KEY='HKCU\Software\Dimwell'

machine="$out/machine.txt"
panel_key=""
calls="$out/calls.txt"

windows_path() {
  local path=${1//\//\\}
  echo "Z:$path"
}

# --- the prefix's stand-ins -----------------------------------------------------------------

winmgmt_running() {
  timeout "$WINE_CALL_SECONDS" wine sc query winmgmt 2>/dev/null | grep -q 'STATE *: *4 '
}

# Services run only as long as the Wine session does, and the session that made the prefix is
# still closing down for a while after wineboot has returned: a service started then would end
# with it. The tests run in a session of their own, which the session keeper holds.
end_boot_session() {
  timeout "$WINEBOOT_SECONDS" wineserver -w
}

# install_standins: the libraries in the system directory, where alone the program loads DLLs
# from; the locator registered for the scripting ProgID; Wine's own WMI service started, so that
# the program finds "winmgmt" running.
install_standins() {
  local system32="$WINEPREFIX/drive_c/windows/system32" server='C:\windows\system32\dimwell_wine_wmi.dll'
  cp "$standins/dxva2.dll" "$standins/dimwell_wine_wmi.dll" "$system32/" || return 1
  local classes='HKLM\Software\Classes'
  timeout "$WINE_CALL_SECONDS" wine reg add "$classes\\WbemScripting.SWbemLocator\\CLSID" /ve \
    /d "$LOCATOR_CLASS" /f >/dev/null 2>&1 &&
    timeout "$WINE_CALL_SECONDS" wine reg add "$classes\\CLSID\\$LOCATOR_CLASS\\InprocServer32" \
      /ve /d "$server" /f >/dev/null 2>&1 &&
    timeout "$WINE_CALL_SECONDS" wine reg add "$classes\\CLSID\\$LOCATOR_CLASS\\InprocServer32" \
      /v ThreadingModel /d Both /f >/dev/null 2>&1 || return 1
  wait_until "$SERVICE_START_SECONDS" winmgmt_started
}

# In a new prefix the service manager refuses to start a service while it is still busy with the
# prefix's set-up (ERROR_SERVICE_DATABASE_LOCKED), and sc answers before a started service has
# reported that it runs: start and look again until it does.
winmgmt_started() {
  winmgmt_running && return 0
  timeout "$WINE_CALL_SECONDS" wine sc start winmgmt >/dev/null 2>&1
  winmgmt_running
}

# write_machine: the machine file, on the display monitors Wine reports.
write_machine() {
  local monitors device_id pnp
  monitors=$(timeout "$WINE_CALL_SECONDS" wine "$standins/dimwell-wine-display-devices.exe" |
    tr -d '\r') || return 1
  device_id=$(echo "$monitors" | awk '/^display-device / { print $3; exit }')
  [ -n "$device_id" ] || return 1
  # \\?\DISPLAY#MODEL#INSTANCE#{class} is the PNP path DISPLAY\MODEL\INSTANCE, which WMI names
  # the panel by.
  pnp=${device_id#\\\\?\\}
  pnp=${pnp%#*}
  pnp=${pnp//#/\\}
  # The panel's device key, which the program stores as the active device.
  panel_key=$(printf '%s' "$pnp" | sha1sum | cut -d ' ' -f 1)
  cat >"$machine" <<MACHINE
wmi-service-running 1
[panel]
instance-name $pnp
manufacturer-name SDC
user-friendly-name
user-friendly-name-length 0
product-code-id 4142
brightness $PANEL_BRIGHTNESS
levels 0 10 20 30 40 50 60 70 80 90 100
set-result none
$monitors
[physical]
handle 1
get-brightness-error 0xC0262585
[physical]
handle $MONITOR_HANDLE
minimum 0
current $MONITOR_BRIGHTNESS
maximum 100
capabilities (prot(monitor)type(LCD)model($MONITOR_MODEL)cmds(01 02 03)vcp(02 04 10 12)mccs_ver(2.1))
MACHINE
  cp "$machine" "$out/machine.initial.txt"
}

machine_edit() {
  python3 "$E2E_DIR/machine_edit.py" "$machine" "$@"
}

# --- settings, calls and the log ----------------------------------------------------------------

# set_options NAME...: exactly these flags in the program's settings, nothing else.
set_options() {
  timeout "$WINE_CALL_SECONDS" wine reg delete "$SETTINGS_KEY" /f >/dev/null 2>&1
  local name
  for name in "$@"; do
    timeout "$WINE_CALL_SECONDS" wine reg add "$SETTINGS_KEY" /v "$name" /d 1 /f >/dev/null 2>&1 ||
      return 1
  done
}

registry_value_is() {
  timeout "$WINE_CALL_SECONDS" wine reg query "$SETTINGS_KEY" /v "$1" 2>/dev/null | tr -d '\r' |
    grep -q -E " $2\$"
}

# calls_since LINE PATTERN: how many calls after the first LINE lines of the call log match
# PATTERN (an extended regular expression for the whole line).
calls_since() {
  tail -n +"$(($1 + 1))" "$calls" | grep -c -E "^$2\$"
}

call_count() {
  wc -l <"$calls"
}

call_made_since() {
  [ "$(calls_since "$1" "$2")" -gt 0 ]
}

# dump_of: the dump of the device table in the service log on stdin, without its time stamp. Wine
# hands the debugger output on in its code page, which has none of the tree drawing's box
# characters: it makes "+" or another character of some and "?" of the rest. Both sides get "?"
# for every one of them, so that the trees compare by shape and text.
dump_of() {
  python3 -c '
import re, sys
# The dump breaks its lines with CR LF; the debugger output carries them one by one.
text = sys.stdin.read().replace("\r\n", "\n")
start = text.find("] Dump:")
if start < 0:
    sys.exit(1)
dump = text[start + 1:]
ends = re.search(r"\n\[[^]\n]*\] ", dump)
dump = dump if ends is None else dump[:ends.start() + 1]
sys.stdout.write("".join("?" if ord(c) >= 128 or c == "+" else c for c in dump))
'
}

# --- the tray icon --------------------------------------------------------------------------

# Clicks leave the pointer over the icon, which Wine then draws a little differently: every image
# of the icon is taken with the pointer elsewhere.
readonly POINTER_AWAY="100 400"

# icon_snapshot FILE: the tray icon, settled.
icon_snapshot() {
  local icon
  icon=$(tray_icons | head -n 1)
  [ -n "$icon" ] || return 1
  # shellcheck disable=SC2086
  x_call xdotool mousemove $POINTER_AWAY && settled_screenshot "$icon" "$1"
}

# Wine's tray blends the icon onto what its window held before, so the same number comes out
# thinner or bolder from one time to the next: no image of a number can stand for it. What the
# icon shows is judged by change, and by its amount of white: one digit has less than two.

icon_white() {
  icon_snapshot "$out/icon_now.png" && bright_pixels "$out/icon_now.png"
}

icon_differs_from() {
  icon_snapshot "$out/icon_now.png" && images_differ "$1" "$out/icon_now.png"
}

# icon_whiter_than COUNT / icon_darker_than COUNT: the icon holds more / less white than COUNT
# pixels (and some).
icon_whiter_than() {
  [ "$(icon_white)" -gt "$1" ]
}

icon_darker_than() {
  local white
  white=$(icon_white) && [ "$white" -gt 0 ] && [ "$white" -lt "$1" ]
}

click_icon() {
  click_centre "$(tray_icons | head -n 1)" "$1"
}

open_tray_menu() {
  click_icon 3
  wait_until "$REACTION_SECONDS" popup_menu "$1" >/dev/null || return 1
  popup_menu "$1"
}

choose_from_end() {
  local key
  for ((key = 0; key < $1; key++)); do x_call xdotool key Up; done
  x_call xdotool key Return
}

# run_program NAME [OPTION...]: dimwell.exe with these options set, up to its dump and its icon;
# its process id in program_pid, its Wine output in $out/NAME.wine.log.
run_program() {
  local name=$1
  shift
  set_options "$@" || return 1
  start_program "$dimwell_exe" "$out/$name.wine.log"
  wait_until "$STARTUP_SECONDS" log_has_entry "$out/$name.wine.log" '\] Dump:' &&
    wait_until "$REACTION_SECONDS" one_tray_icon
}

# exit_program CLASS PID NAME: Exit in the tray menu ends the program.
exit_program() {
  local class=$1 pid=$2 name=$3
  if open_tray_menu "$class" >/dev/null; then
    choose_from_end "$MENU_EXIT_FROM_END"
    check "$name: Exit ends the program" wait_until "$SHUTDOWN_SECONDS" program_ended "$pid"
  else
    fail "$name: the tray menu opens for Exit"
  fi
  stop_process "$pid"
  wait_until "$SHUTDOWN_SECONDS" no_tray_icon
}

# --- scenarios --------------------------------------------------------------------------------

test_startup() {
  local log="$out/plain.wine.log"
  if ! check "dimwell.exe starts on the simulated machine" run_program plain; then
    stop_process "$program_pid"
    return 1
  fi
  local pid=$program_pid
  service_log "$log" >"$out/plain.log"
  "$sim_dump" "$out/machine.initial.txt" | dump_of >"$out/plain.sim_dump.txt"
  dump_of <"$out/plain.log" >"$out/plain.dump.txt"
  check "start-up finds the panel through WMI and the monitor over DDC/CI, as the simulated platform does" \
    cmp -s "$out/plain.sim_dump.txt" "$out/plain.dump.txt"
  check "WMI was asked through ConnectServer and three forward-only WQL queries" test \
    "$(calls_since 0 'ExecQuery query=SELECT \* FROM WmiMonitor(ID|Brightness|BrightnessMethods) Where Active=True language=WQL flags=32 -> ok')" -eq 3
  check "the tray icon shows a number" wait_until "$REACTION_SECONDS" icon_whiter_than 0
  test_dimming_click "$pid"
  test_device_choice "$pid"
  test_monitor_stops_answering "$pid"
  exit_program dimwell.exe "$pid" plain
}

# check_dim_and_restore WHAT DIM_TEXT DIM_CALL RESTORE_TEXT RESTORE_CALL: a left click dims the
# active device (shown as one digit) with a call matching DIM_CALL, a second left click restores it
# (two digits again) with one matching RESTORE_CALL; the texts name the calls in the check lines.
check_dim_and_restore() {
  local what=$1 dim_text=$2 dim_call=$3 restore_text=$4 restore_call=$5
  local before two_digits one_digit
  two_digits=$(icon_white)
  before=$(call_count)
  click_icon 1
  check "a left click dims the $what: $dim_text" wait_until "$REACTION_SECONDS" \
    call_made_since "$before" "$dim_call"
  check "the icon shows the $what's one digit" wait_until "$REACTION_SECONDS" \
    icon_darker_than "$two_digits"
  one_digit=$(icon_white)
  before=$(call_count)
  click_icon 1
  check "a second left click restores the $what: $restore_text" wait_until "$REACTION_SECONDS" \
    call_made_since "$before" "$restore_call"
  check "the icon shows the $what's two digits again" wait_until "$REACTION_SECONDS" \
    icon_whiter_than "$one_digit"
}

test_dimming_click() {
  check_dim_and_restore panel "WmiSetBrightness($WMI_SET_TIMEOUT, 0)" \
    "WmiSetBrightness instance=[^ ]+ timeout=$WMI_SET_TIMEOUT brightness=0 -> ok" \
    "WmiSetBrightness($WMI_SET_TIMEOUT, $PANEL_BRIGHTNESS)" \
    "WmiSetBrightness instance=[^ ]+ timeout=$WMI_SET_TIMEOUT brightness=$PANEL_BRIGHTNESS -> ok"
}

test_device_choice() {
  local menu
  # Taken before the menu opens: the pointer leaves the icon for it, and must not pass over the
  # open menu's items, which would select one.
  icon_snapshot "$out/icon_panel.png"
  if ! menu=$(open_tray_menu dimwell.exe); then
    fail "the tray menu opens"
    return 1
  fi
  settled_screenshot "$menu" "$out/menu_plain.png"
  local before
  before=$(call_count)
  choose_from_end "$MENU_SECOND_DEVICE_FROM_END"
  check "choosing the monitor in the menu makes it the active device (actmon)" \
    wait_until "$REACTION_SECONDS" registry_value_is actmon "$MONITOR_KEY"
  check "the chosen monitor is read over DDC/CI" call_made_since "$before" \
    "GetMonitorBrightness handle=$MONITOR_HANDLE 0 $MONITOR_BRIGHTNESS 100 -> ok"
  check "the icon moves to the monitor's number" wait_until "$REACTION_SECONDS" \
    icon_differs_from "$out/icon_panel.png"

  check_dim_and_restore monitor "SetMonitorBrightness(handle, 0)" \
    "SetMonitorBrightness handle=$MONITOR_HANDLE brightness=0 -> ok" \
    "SetMonitorBrightness(handle, $MONITOR_BRIGHTNESS)" \
    "SetMonitorBrightness handle=$MONITOR_HANDLE brightness=$MONITOR_BRIGHTNESS -> ok"
}

test_monitor_stops_answering() {
  local pid=$1 log="$out/plain.wine.log" before
  machine_edit physical 1 unplugged 1
  before=$(call_count)
  click_icon 1
  if ! check "a monitor that stops answering is disabled, with its log line" \
    wait_until "$DISABLE_SECONDS" log_has_entry "$log" \
    '\] ERROR!  Device #2 stopped responding and was disabled'; then
    return 1
  fi
  sleep "$QUIET_SECONDS"
  local failed
  failed=$(calls_since "$before" "SetMonitorBrightness handle=$MONITOR_HANDLE brightness=0 -> error 0xC026258C")
  check "it was disabled at its ${FAILED_TICKS_TO_DISABLE}th failed tick, and not called again ($failed calls)" \
    test "$failed" -eq "$FAILED_TICKS_TO_DISABLE"
  check "the active selection was emptied and the rebuilt menu chose the panel (actmon)" \
    wait_until "$REACTION_SECONDS" registry_value_is actmon "$panel_key"
  check "dimwell.exe goes on running" process_running "$pid"
  machine_edit physical 1 unplugged 0
}

# The program runs elevated: a DLL named like one it uses and planted beside it must not be
# loaded. The planted one is the stand-in itself, which logs where it was loaded from.
test_planted_dll() {
  local planted="$out/planted" before
  mkdir -p "$planted"
  cp "$dimwell_exe" "$planted/dimwell.exe"
  cp "$standins/dxva2.dll" "$planted/dxva2.dll"
  cp "$out/machine.initial.txt" "$machine"
  set_options || return 1
  before=$(call_count)
  start_program "$planted/dimwell.exe" "$out/planted.wine.log"
  local pid=$program_pid
  if check "dimwell.exe with a dxva2.dll planted beside it starts" \
    wait_until "$STARTUP_SECONDS" log_has_entry "$out/planted.wine.log" '\] Dump:'; then
    check "it loads dxva2.dll from the system directory" call_made_since "$before" \
      'dxva2.dll loaded from [Cc]:\\windows\\system32\\dxva2.dll'
    check "and not the one beside it" test "$(calls_since "$before" 'dxva2.dll loaded from .*planted.*')" -eq 0
    wait_until "$REACTION_SECONDS" one_tray_icon && exit_program dimwell.exe "$pid" planted
  fi
  stop_process "$pid"
  wait_until "$SHUTDOWN_SECONDS" no_tray_icon
}

test_options() {
  cp "$out/machine.initial.txt" "$machine"
  local log="$out/options.wine.log" before
  before=$(call_count)
  if ! check "dimwell.exe starts with the options model, track and sync" \
    run_program options model track sync; then
    stop_process "$program_pid"
    return 1
  fi
  local pid=$program_pid
  service_log "$log" >"$out/options.log"
  "$sim_dump" "$out/machine.initial.txt" model track sync | dump_of >"$out/options.sim_dump.txt"
  dump_of <"$out/options.log" >"$out/options.dump.txt"
  check "with the model option, the dump equals the simulated platform's" \
    cmp -s "$out/options.sim_dump.txt" "$out/options.dump.txt"
  check "the monitor is named by its model, read with CapabilitiesRequestAndCapabilitiesReply" \
    call_made_since "$before" "CapabilitiesRequestAndCapabilitiesReply handle=$MONITOR_HANDLE length=[0-9]+ -> ok"
  grep -q -F "name = $MONITOR_MODEL" "$out/options.dump.txt"
  check "the device table names the monitor $MONITOR_MODEL" test $? -eq 0
  local menu
  if menu=$(open_tray_menu dimwell.exe); then
    settled_screenshot "$menu" "$out/menu_model.png"
    x_call xdotool key Escape
    # Both menus have the panel checked; only the monitor's caption can differ.
    check "the menu shows the model name (its monitor item differs from the one without it)" \
      images_differ "$out/menu_plain.png" "$out/menu_model.png"
  else
    fail "the tray menu opens with the model option"
  fi

  # Synchronisation sends the panel's value to the monitor as soon as the loop runs.
  check "synchronisation sends the panel's 40 to the monitor" wait_until "$REACTION_SECONDS" \
    call_made_since "$before" "SetMonitorBrightness handle=$MONITOR_HANDLE brightness=$PANEL_BRIGHTNESS -> ok"
  check "the tray icon shows a number" wait_until "$REACTION_SECONDS" icon_whiter_than 0
  # Settled first, so that a change can only come from the keys.
  sleep "$QUIET_SECONDS"
  icon_snapshot "$out/icon_before_keys.png"

  before=$(call_count)
  machine_edit panel 0 brightness "$PANEL_KEYS_BRIGHTNESS"
  check "with tracking, the laptop's keys (40 -> 60) show in the icon within ${TRACKING_SECONDS}s" \
    wait_until "$TRACKING_SECONDS" icon_differs_from "$out/icon_before_keys.png"
  check "with synchronisation, the monitor follows the keys to 60" wait_until "$REACTION_SECONDS" \
    call_made_since "$before" "SetMonitorBrightness handle=$MONITOR_HANDLE brightness=$PANEL_KEYS_BRIGHTNESS -> ok"
  sleep "$QUIET_SECONDS"
  check "the value the keys set is adopted, not overridden (no WmiSetBrightness)" test \
    "$(calls_since "$before" 'WmiSetBrightness .*')" -eq 0

  before=$(call_count)
  click_icon 1
  check "with synchronisation, a left click dims the panel" wait_until "$REACTION_SECONDS" \
    call_made_since "$before" "WmiSetBrightness instance=[^ ]+ timeout=$WMI_SET_TIMEOUT brightness=0 -> ok"
  check "and the monitor in the same change" wait_until "$REACTION_SECONDS" \
    call_made_since "$before" "SetMonitorBrightness handle=$MONITOR_HANDLE brightness=0 -> ok"
  exit_program dimwell.exe "$pid" options
}

# broadcast KIND...: screen_change_broadcast.exe sends each kind of notice (Wine's own system
# sends none when the machine file changes).
broadcast() {
  local kind
  for kind in "$@"; do
    timeout "$WINE_CALL_SECONDS" wine "$broadcast_exe" "$kind" >>"$out/broadcast.out" 2>&1 ||
      return 1
  done
}

menu_closed() {
  ! popup_menu dimwell.exe >/dev/null
}

# menu_rows NAME: the rows of text of the tray menu, opened, taken as $out/NAME.png and closed.
menu_rows() {
  local menu
  menu=$(open_tray_menu dimwell.exe) && settled_screenshot "$menu" "$out/$1.png" || return 1
  x_call xdotool key Escape
  wait_until "$REACTION_SECONDS" menu_closed && text_rows "$out/$1.png"
}

# notices_followed_by NAME LOG_TEXT DEVICES KIND...: after the notices KIND..., the log tells
# LOG_TEXT within REDISCOVERY_SECONDS and the menu (taken as $out/NAME.png) lists DEVICES.
notices_followed_by() {
  local name=$1 text=$2 devices=$3 rows
  shift 3
  if ! broadcast "$@"; then
    fail "screen_change_broadcast.exe $* reaches dimwell.exe"
    return 1
  fi
  # The broadcast returns once every top-level window has taken the message.
  local noticed_at=${EPOCHREALTIME/./}
  check "$* are followed by \"$text\" within ${REDISCOVERY_SECONDS}s" \
    wait_until "$REDISCOVERY_SECONDS" log_has_entry "$out/screens.wine.log" "\\] $text" &&
    echo "from the notices to \"$text\": $(((${EPOCHREALTIME/./} - noticed_at) / 1000)) ms"
  rows=$(menu_rows "$name")
  check "then the menu lists $devices device(s) ($rows rows of text)" \
    test "${rows:-0}" -eq "$((devices + MENU_COMMAND_ROWS))"
}

# The DDC/CI monitor is plugged in while the program runs, unplugged and plugged in again: it
# comes and goes from the machine file, and the program hears of it through the system's notices.
test_screen_changes() {
  local monitor="$out/monitor_section.txt"
  cp "$out/machine.initial.txt" "$machine"
  machine_edit cut physical 1 >"$monitor" || return 1
  if ! check "dimwell.exe starts on the machine without the DDC/CI monitor" run_program screens; then
    stop_process "$program_pid"
    return 1
  fi
  local pid=$program_pid rows
  rows=$(menu_rows menu_panel_only)
  check "its menu lists the panel alone ($rows rows of text)" \
    test "${rows:-0}" -eq "$((1 + MENU_COMMAND_ROWS))"

  machine_edit paste physical 1 <"$monitor"
  notices_followed_by menu_connected "Device #2 connected" 2 display monitor-arrival
  machine_edit cut physical 1 >"$monitor"
  notices_followed_by menu_disconnected "Device #2 disconnected" 1 monitor-removal display
  machine_edit paste physical 1 <"$monitor"
  notices_followed_by menu_reconnected "Device #2 reconnected" 2 monitor-arrival display
  exit_program dimwell.exe "$pid" screens
}

# --- main -------------------------------------------------------------------------------------

trap e2e_cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

rm -rf "$out"
mkdir -p "$out"

missing=()
for tool in Xvfb trayer xdotool xwininfo import convert compare mogrify wine wineboot \
  wineserver python3 timeout cmp; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
for file in "$dimwell_exe" "$standins/dxva2.dll" "$standins/dimwell_wine_wmi.dll" \
  "$standins/dimwell-wine-display-devices.exe" "$sim_dump" "$broadcast_exe"; do
  [ -f "$file" ] || missing+=("$file")
done
if [ ${#missing[@]} -gt 0 ]; then
  fail "missing: ${missing[*]}"
  summary
  exit 1
fi

: >"$calls"
export DIMWELL_WINE_MACHINE DIMWELL_WINE_CALLS
DIMWELL_WINE_MACHINE=$(windows_path "$machine")
DIMWELL_WINE_CALLS=$(windows_path "$calls")

if check "a private X server starts" start_x_server "$out" &&
  check "a system tray runs on it" start_system_tray "$out" &&
  check "a new Wine prefix is made" start_wine "$out" &&
  check "the prefix's first Wine session has ended" end_boot_session &&
  start_session_keeper "$out" &&
  check "the stand-in dxva2 and WMI locator are installed, winmgmt runs" install_standins &&
  check "the machine file is written on Wine's display" write_machine; then
  # Wine's own dxva2 is built in; the one in the system directory must win.
  export WINEDLLOVERRIDES=dxva2=n
  test_startup
  test_planted_dll
  test_options
  test_screen_changes
fi
summary
passed=$?
e2e_cleanup
# A prefix takes hundreds of megabytes; one that failed a check stays for a look.
if [ "$passed" -eq 0 ] && [ -n "${WINEPREFIX:-}" ]; then rm -rf "$WINEPREFIX"; fi
exit "$passed"
