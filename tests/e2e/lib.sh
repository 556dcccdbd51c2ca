# shellcheck shell=bash
# Helpers of the end-to-end tests, sourced by their scripts (Wine's and the Linux program's): the
# tally of checks, bounded waits, a private X server with a system tray, a private Wine prefix,
# the programs' service logs, and the windows and screenshots of the X server.
#
# Everything started here is recorded and ended by e2e_cleanup, which the caller traps on EXIT.

E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# How often a bounded wait looks again.
readonly POLL_SECONDS=0.2
# Room for the settings window (710 x 375 at 96 DPI) and for a menu opened at the top right.
readonly SCREEN_GEOMETRY=1280x800x24
# The panel of the system tray: a strip at the top right, as high as a tray icon plus its frame,
# dark so that the white tray number stands out in the screenshots.
readonly TRAY_PANEL_HEIGHT=24
readonly TRAY_PANEL_TINT=0x202020
# Tray icons are a few pixels wide; their screenshots are enlarged, pixel for pixel, to be seen.
readonly TRAY_SCREENSHOT_SCALE=800%
# An X client waits for ever while another client holds the server grabbed, and Wine's tools wait
# for ever on a stuck Wine session: no single call may stall the tests for longer than these.
readonly X_CALL_SECONDS=20
readonly WINE_CALL_SECONDS=30
readonly WINEBOOT_SECONDS=300

# Waits shared by the test scripts that source this file (hence shellcheck's SC2034 here).
# The start-up of a program in a new prefix: Wine loads its own services first.
# shellcheck disable=SC2034
readonly STARTUP_SECONDS=60
# A window, menu, icon change or registry value that follows a click or a key.
# shellcheck disable=SC2034
readonly REACTION_SECONDS=15
# The process ends once its window has closed and the last messages are done.
# shellcheck disable=SC2034
readonly SHUTDOWN_SECONDS=20

checks_passed=0
checks_failed=0

pass() {
  checks_passed=$((checks_passed + 1))
  echo "PASS: $*"
}

fail() {
  checks_failed=$((checks_failed + 1))
  echo "FAIL: $*"
}

# check DESCRIPTION COMMAND...: one PASS or FAIL line for the command's outcome, which it answers.
check() {
  local description=$1
  shift
  if "$@"; then
    pass "$description"
  else
    fail "$description"
    return 1
  fi
}

# Prints the summary line and answers whether every check passed.
summary() {
  echo "$checks_passed passed, $checks_failed failed"
  [ "$checks_failed" -eq 0 ] && [ "$checks_passed" -gt 0 ]
}

# x_call COMMAND...: a call of an X client, cut short when the server does not answer.
x_call() {
  timeout "$X_CALL_SECONDS" "$@"
}

# wait_until SECONDS COMMAND...: runs COMMAND until it succeeds; fails once SECONDS have passed.
wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep "$POLL_SECONDS"
  done
}

# linux_e2e_start ARGS...: the start of the Linux program's end-to-end scripts. Checks the one
# argument, a native build directory; runs the calling script anew on a session bus of its own,
# so that no tray host of the user's desktop takes the icon and the tests' host is the only one;
# and sets `build` and `program` (the native program of that build).
linux_e2e_start() {
  if [ $# -ne 1 ]; then
    echo "usage: $0 BUILD_DIR" >&2
    exit 2
  fi
  if [ -z "${DIMWELL_E2E_PRIVATE_BUS:-}" ]; then
    DIMWELL_E2E_PRIVATE_BUS=1 exec dbus-run-session -- "$0" "$@"
  fi
  build=$(cd "$1" && pwd) || exit 2
  program="$build/src/platform/linux/qt/dimwell"
}

# --- processes -------------------------------------------------------------------------------

xvfb_pid=""
trayer_pid=""
program_pid=""
keeper_pid=""
keeper_fd=""
program_pids=()

# A child that has ended stays in the process table until it is waited for.
process_running() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  [ "${stat%% *}" != Z ]
}

stop_process() {
  [ -n "$1" ] || return 0
  process_running "$1" && kill "$1" 2>/dev/null
  wait "$1" 2>/dev/null
  return 0
}

e2e_cleanup() {
  if [ -n "$keeper_fd" ]; then
    exec {keeper_fd}>&-
    keeper_fd=""
  fi
  local pid
  for pid in "${program_pids[@]}" "$keeper_pid"; do stop_process "$pid"; done
  if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
    wineserver -k 2>/dev/null
    timeout 60 wineserver -w 2>/dev/null
  fi
  stop_process "$trayer_pid"
  stop_process "$xvfb_pid"
}

# --- X server and system tray ---------------------------------------------------------------

# start_x_server OUT_DIR: a private X server on a display it picks itself (free at that moment),
# exported as DISPLAY.
start_x_server() {
  local display_file="$1/x_display"
  Xvfb -displayfd 3 -screen 0 "$SCREEN_GEOMETRY" -nolisten tcp 3>"$display_file" \
    >"$1/xvfb.log" 2>&1 &
  xvfb_pid=$!
  # Xvfb writes the display number once it accepts clients.
  wait_until 30 grep -qs '^[0-9]' "$display_file" || return 1
  DISPLAY=":$(head -n 1 "$display_file")"
  export DISPLAY
}

system_tray_present() {
  x_call python3 "$E2E_DIR/system_tray.py"
}

# start_system_tray OUT_DIR: Wine docks its notification-area icons into an XEmbed system tray;
# trayer is a small one.
start_system_tray() {
  trayer --edge top --align right --widthtype request --height "$TRAY_PANEL_HEIGHT" \
    --transparent true --alpha 0 --tint "$TRAY_PANEL_TINT" >"$1/trayer.log" 2>&1 &
  trayer_pid=$!
  wait_until 30 system_tray_present
}

tray_panel() {
  x_call xdotool search --classname '^panel$' 2>/dev/null | head -n 1
}

# The icons docked in the tray: Wine's explorer draws every one of them in a window of its own.
tray_icons() {
  local panel
  panel=$(tray_panel)
  [ -n "$panel" ] || return 0
  x_call xwininfo -children -tree -id "$panel" | awk '/"explorer\.exe"/ { print $1 }'
}

one_tray_icon() {
  [ "$(tray_icons | wc -l)" -eq 1 ]
}

no_tray_icon() {
  [ "$(tray_icons | wc -l)" -eq 0 ]
}

# --- Wine -------------------------------------------------------------------------------------

# start_wine OUT_DIR: a new prefix of its own under OUT_DIR, so that no setting of an earlier run
# or of the user's own Wine is seen.
start_wine() {
  export WINEPREFIX="$1/wineprefix"
  export WINEDEBUG=-all
  rm -rf "$WINEPREFIX"
  # The programs need neither .NET nor a web browser engine; without the overrides wineboot
  # offers to download Mono and Gecko.
  WINEDLLOVERRIDES="mscoree,mshtml=" timeout "$WINEBOOT_SECONDS" wineboot -i \
    >"$1/wineboot.log" 2>&1
}

# start_session_keeper OUT_DIR: Wine's explorer, which hosts the notification area, stays only as
# long as some program of the prefix runs. An idle command interpreter, waiting for input that
# never comes, keeps it up, so that an icon that disappears was removed by its program and not by
# the end of the Wine session.
start_session_keeper() {
  mkfifo "$1/keeper.fifo"
  wine cmd.exe <"$1/keeper.fifo" >"$1/keeper.log" 2>&1 &
  keeper_pid=$!
  exec {keeper_fd}>"$1/keeper.fifo"
}

# start_program EXE WINE_LOG: runs EXE in the background, its process id in program_pid. Wine
# prints the debugger output of a program on its "seh" channel, at the warning level.
start_program() {
  WINEDEBUG=-all,warn+seh wine "$1" >/dev/null 2>"$2" &
  program_pid=$!
  program_pids+=("$program_pid")
}

# program_ended PID: the program's process is gone, with exit code 0.
program_ended() {
  process_running "$1" && return 1
  wait "$1"
}

# registry_value_present NAME: the program's registry key holds the value NAME.
registry_value_present() {
  timeout "$WINE_CALL_SECONDS" wine reg query 'HKCU\Software\Dimwell' /v "$1" >/dev/null 2>&1
}

registry_value_absent() {
  ! registry_value_present "$1"
}

# --- service log ------------------------------------------------------------------------------

readonly DEBUG_OUTPUT_TRACE=':warn:seh:OutputDebugStringA '

# debug_output_count WINE_LOG: how many debugger-output strings (service-log lines) the program
# wrote.
debug_output_count() {
  grep -c -F "$DEBUG_OUTPUT_TRACE" "$1"
}

# service_log WINE_LOG [SKIP]: the program's service log, after its first SKIP lines.
service_log() {
  grep -F "$DEBUG_OUTPUT_TRACE" "$1" | tail -n +"$((${2:-0} + 1))" |
    python3 "$E2E_DIR/service_log.py"
}

# log_has_entry WINE_LOG TEXT_PATTERN: an entry is "[" + time + TEXT_PATTERN (an extended
# regular expression that must match the rest of the entry). grep reads the whole log: one that
# stopped at the first match would leave the writer a broken pipe.
log_has_entry() {
  service_log "$1" | grep -E "^\[[^]]*$2\$" >/dev/null
}

# --- windows, pointer and screenshots ---------------------------------------------------------

# window_geometry ID: "x y width height" on the screen.
window_geometry() {
  x_call xwininfo -id "$1" | awk '
    /Absolute upper-left X:/ { x = $NF }
    /Absolute upper-left Y:/ { y = $NF }
    /^ *Width:/ { w = $NF }
    /^ *Height:/ { h = $NF }
    END { print x, y, w, h }'
}

# click_centre ID BUTTON: clicks a window in its middle (1 left, 3 right).
click_centre() {
  local x y w h
  read -r x y w h < <(window_geometry "$1")
  x_call xdotool mousemove "$((x + w / 2))" "$((y + h / 2))" click "$2"
}

# click_in ID X Y: a left click at a point of a window's client area.
click_in() {
  x_call xdotool mousemove --window "$1" "$2" "$3" click 1
}

# visible_windows CLASS: the program's mapped top-level windows (CLASS: its executable's name).
visible_windows() {
  x_call xdotool search --onlyvisible --class "^${1//./\\.}\$" 2>/dev/null
}

# popup_menu CLASS: the program's open popup menu, the one mapped window of it that has no name.
popup_menu() {
  local window
  for window in $(visible_windows "$1"); do
    if [ -z "$(x_call xdotool getwindowname "$window" 2>/dev/null)" ]; then
      echo "$window"
      return 0
    fi
  done
  return 1
}

# settings_window CLASS: the program's settings window once it is mapped.
settings_window() {
  local window
  for window in $(visible_windows "$1"); do
    if [ "$(x_call xdotool getwindowname "$window" 2>/dev/null)" = Dimwell ]; then
      echo "$window"
      return 0
    fi
  done
  return 1
}

screenshot() {
  x_call import -window "$1" "$2"
}

# settled_screenshot ID FILE: a screenshot of a window that has finished painting, that is one
# that equals the one taken a moment before.
settled_screenshot() {
  local earlier
  earlier="$(dirname "$2")/earlier_$(basename "$2")"
  screenshot "$1" "$earlier" || return 1
  wait_until 10 screenshot_unchanged "$1" "$2" "$earlier"
  local settled=$?
  rm -f "$earlier"
  return $settled
}

# screenshot_unchanged ID FILE EARLIER: takes FILE; true when it equals EARLIER, which it
# replaces otherwise.
screenshot_unchanged() {
  screenshot "$1" "$2" || return 1
  images_differ "$3" "$2" || return 0
  cp "$2" "$3"
  return 1
}

# tray_screenshot FILE: the tray panel, enlarged pixel for pixel.
tray_screenshot() {
  settled_screenshot "$(tray_panel)" "$1" &&
    mogrify -filter point -resize "$TRAY_SCREENSHOT_SCALE" "$1"
}

# bright_pixels FILE: how many pixels are (nearly) white, such as the tray number's.
bright_pixels() {
  convert "$1" -colorspace Gray -threshold 90% -format '%[fx:round(mean*w*h)]' info:
}

# images_differ A B: the two images of the same size differ in at least one pixel.
images_differ() {
  local differing
  differing=$(compare -metric AE "$1" "$2" null: 2>&1)
  [ "${differing%% *}" != 0 ]
}

# text_rows FILE: the rows of dark text in a screenshot of a menu; its frame left out.
text_rows() {
  convert "$1" -shave 3x3 -colorspace Gray pgm:- | python3 "$E2E_DIR/text_rows.py"
}

# choose KEY COUNT: in an open menu, COUNT presses of KEY (Down from the top, Up from the bottom),
# then Return.
choose() {
  local i
  for ((i = 0; i < $2; i++)); do x_call xdotool key "$1"; done
  x_call xdotool key Return
}

# no_error_in_log: the Linux program's service log, written to $out/dimwell.log, has no ERROR line.
no_error_in_log() {
  ! grep -F 'ERROR!' "$out/dimwell.log"
}

# log_entry PATTERN: the Linux program's log ($out/dimwell.log) holds "[" + time + PATTERN, an
# extended regular expression for the rest of the line.
log_entry() {
  grep -E "^\[[^]]*$1\$" "$out/dimwell.log" >/dev/null
}
