#!/usr/bin/env bash
# End-to-end test of the native Linux program, `dimwell --demo`, on a private X server with an
# X11 system tray (trayer) and a private session bus without a status notifier host, so the icon
# takes the tray's XEmbed path.
#
#   tests/e2e/linux_e2e.sh BUILD_DIR
#
# BUILD_DIR is a native build (src/platform/linux/qt/dimwell). The screenshots and the program's
# log land in BUILD_DIR/e2e-linux, which is emptied first. The program is driven through its icon:
# the number shows, the wheel over it steps the active screen (the simulated laptop panel, at 40,
# levels in steps of 10), the right-click menu lists the three devices and picks another, a left
# click dims it and a second restores it (a double click both), Settings shows the settings
# window, and Exit ends the program; started again, SIGTERM ends it as well. First of all the
# program starts before the tray, whose start it notices.
#
# Each check prints a PASS or FAIL line; the last line is "N passed, M failed" and the exit code
# is non-zero when any check failed.

# Many functions here run only through check and wait_until, which shellcheck cannot follow.
# shellcheck disable=SC2317
set -uo pipefail

# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
linux_e2e_start "$@"
out="$build/e2e-linux"

# The program's start on the simulated machine takes a second or two.
readonly LINUX_STARTUP_SECONDS=30
# The demo machine's devices, then Settings, Restart and Exit.
readonly DEMO_MENU_TEXT_ROWS=6
# The brightness loop applies a new value every 100 ms; the simulated devices answer within 100.
readonly BRIGHTNESS_SETTLE_SECONDS=1.5
# Tray menu items, counted from the bottom: they end with Settings, Restart, Exit.
readonly MENU_SETTINGS_FROM_END=3
# Well within Qt's double-click time (400 ms).
readonly DOUBLE_CLICK_GAP_MS=100
# Wider than any tray icon, narrower than a menu with a device's name.
readonly MENU_LEAST_WIDTH=60

# The icon's window in the tray panel: Qt names its tray windows after the program.
tray_icon() {
  local panel
  panel=$(tray_panel)
  [ -n "$panel" ] || return 1
  x_call xwininfo -children -tree -id "$panel" | awk '/"dimwell"/ { print $1; exit }' | grep .
}

no_icon() {
  ! tray_icon >/dev/null
}

# icon_centre: "x y" of the icon's middle on the screen.
icon_centre() {
  local x y w h
  read -r x y w h < <(window_geometry "$(tray_icon)")
  echo "$((x + w / 2)) $((y + h / 2))"
}

# over_icon XDOTOOL_ARGS...: moves the pointer to the icon, then does the rest there.
over_icon() {
  local x y
  read -r x y < <(icon_centre)
  x_call xdotool mousemove "$x" "$y" sleep 0.2 "$@"
}

# shot NAME: the tray panel as NAME.png, enlarged; the icon's number drawn in it.
shot() {
  tray_screenshot "$out/$1.png"
}

images_same() {
  ! images_differ "$1" "$2"
}

# icon_changed_from NAME NEW: the panel now differs from the screenshot NAME.
icon_changed_from() {
  shot "$2" && images_differ "$out/$1.png" "$out/$2.png"
}

# menu_window: the program's open popup menu. Qt names every window of the program after it, the
# icon's too, which is only an icon wide.
menu_window() {
  local window width
  for window in $(x_call xdotool search --onlyvisible --class '^dimwell$' 2>/dev/null); do
    width=$(window_geometry "$window" | cut -d ' ' -f 3)
    if [ "$width" -gt "$MENU_LEAST_WIDTH" ]; then
      echo "$window"
      return 0
    fi
  done
  return 1
}

open_menu() {
  over_icon click 3
  wait_until "$REACTION_SECONDS" menu_window >/dev/null && menu_window
}

icon_docked() {
  tray_icon >/dev/null
}

test_demo() {
  "$program" --demo 2>"$out/dimwell.log" &
  program_pid=$!
  program_pids+=("$program_pid")
  local pid=$program_pid
  check "the program starts up (its log shows the dump)" \
    wait_until "$LINUX_STARTUP_SECONDS" log_entry '\] Dump:' || return 1
  check "its icon docks in the X11 system tray" wait_until "$REACTION_SECONDS" icon_docked ||
    return 1
  sleep "$BRIGHTNESS_SETTLE_SECONDS"
  shot start
  check "the icon shows a number (white pixels)" test "$(bright_pixels "$out/start.png")" -gt 0

  # The wheel: a notch towards the user lowers the panel from 40 to 30.
  over_icon click 5
  check "a wheel notch over the icon changes the number" \
    wait_until "$REACTION_SECONDS" icon_changed_from start wheel_down
  over_icon click 4
  check "a notch back brings the number back" \
    wait_until "$REACTION_SECONDS" icon_changed_from wheel_down wheel_up
  check "... to the number it had" images_same "$out/start.png" "$out/wheel_up.png"

  local menu
  if menu=$(open_menu); then
    pass "a right click on the icon opens the menu"
    settled_screenshot "$menu" "$out/menu.png"
    local rows
    rows=$(text_rows "$out/menu.png")
    check "the menu lists the three devices, then Settings, Restart, Exit ($rows rows of text)" \
      test "$rows" -eq "$DEMO_MENU_TEXT_ROWS"
    # Device 2, the DELL monitor at 70.
    choose Down 2
    check "choosing device 2 in the menu makes it active" \
      wait_until "$REACTION_SECONDS" log_entry '\] Change active device: ok'
    check "the icon shows the new device's number" \
      wait_until "$REACTION_SECONDS" icon_changed_from start device2
  else
    fail "a right click on the icon opens the menu"
  fi

  if open_menu >/dev/null; then
    choose Up "$MENU_SETTINGS_FROM_END"
    check "Settings in the menu shows the settings window" \
      wait_until "$REACTION_SECONDS" settings_window dimwell
  else
    fail "the menu opens for Settings"
  fi

  shot before_dim
  over_icon click 1
  check "a left click dims: the number changes" \
    wait_until "$REACTION_SECONDS" icon_changed_from before_dim dimmed
  over_icon click 1
  check "a second left click restores the number" \
    wait_until "$REACTION_SECONDS" icon_changed_from dimmed restored
  check "... to the number it had" images_same "$out/before_dim.png" "$out/restored.png"
  # The first click of a double click dims, as above; the second, which Qt reports as a double
  # click, must restore at once.
  over_icon click --repeat 2 --delay "$DOUBLE_CLICK_GAP_MS" 1
  sleep "$BRIGHTNESS_SETTLE_SECONDS"
  shot double_click
  check "a double click dims and at once restores: the number it had" \
    images_same "$out/before_dim.png" "$out/double_click.png"

  if open_menu >/dev/null; then
    choose Up 1
    check "Exit removes the icon" wait_until "$SHUTDOWN_SECONDS" no_icon
    check "Exit ends the program with exit code 0" \
      wait_until "$SHUTDOWN_SECONDS" program_ended "$pid"
  else
    fail "the menu opens for Exit"
  fi
  check "no ERROR line in the log" no_error_in_log
}

# Started before any tray (at log-on, the autostart may be quicker than the panel): the log says
# once that there is none, and the icon docks as soon as the X11 system tray starts.
test_started_before_tray() {
  "$program" --demo 2>"$out/dimwell-before-tray.log" &
  program_pid=$!
  program_pids+=("$program_pid")
  local pid=$program_pid
  check "the program starts without a tray" wait_until "$LINUX_STARTUP_SECONDS" \
    grep -q '\] Dump:' "$out/dimwell-before-tray.log" || return 1
  check "its log says once that there is no tray yet" \
    test "$(grep -c 'no status notifier host yet' "$out/dimwell-before-tray.log")" -eq 1
  start_system_tray "$out" || {
    fail "the system tray starts"
    return 1
  }
  check "its icon docks once the X11 system tray starts" \
    wait_until "$REACTION_SECONDS" icon_docked
  check "no Qt warning of an empty tray icon" \
    bash -c "! grep -qF 'QSystemTrayIcon::setVisible' '$out/dimwell-before-tray.log'"
  kill -TERM "$pid"
  check "SIGTERM ends it" wait_until "$SHUTDOWN_SECONDS" program_ended "$pid"
}

# SIGTERM, as a session's end or a service manager sends it, ends the program as Exit does.
test_sigterm() {
  "$program" --demo 2>"$out/dimwell-sigterm.log" &
  program_pid=$!
  program_pids+=("$program_pid")
  local pid=$program_pid
  if ! wait_until "$LINUX_STARTUP_SECONDS" icon_docked; then
    fail "the program starts again for SIGTERM"
    return 1
  fi
  kill -TERM "$pid"
  check "SIGTERM removes the icon" wait_until "$SHUTDOWN_SECONDS" no_icon
  check "SIGTERM ends the program with exit code 0" \
    wait_until "$SHUTDOWN_SECONDS" program_ended "$pid"
}

trap e2e_cleanup EXIT
rm -rf "$out"
mkdir -p "$out"
# The settings file of this run only: the program starts as it does the first time.
export XDG_CONFIG_HOME="$out/config"
start_x_server "$out" || { echo "FAIL: no X server"; exit 1; }
test_started_before_tray
system_tray_present || { echo "FAIL: no system tray"; exit 1; }
test_demo
test_sigterm
summary
