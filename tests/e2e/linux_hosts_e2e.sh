#!/usr/bin/env bash
# End-to-end test of the native Linux program, `dimwell --demo`, in real tray hosts from Debian:
#   xfce   xfce4-panel with only its Status Tray plugin (systray: a status notifier host and an
#          X11 system tray in one; GTK, it sends scroll deltas positive towards the user and never
#          calls the exported menu's AboutToShow);
#   lxqt   lxqt-panel with only its Status Notifier plugin (Qt; scroll deltas positive away from
#          the user).
# Each runs on a private X server and a private session bus, with a home of its own (the panel's
# configuration, the program's settings). The program starts first, before any tray: it says so
# once in its log, and its icon appears when the panel starts. Then the user's first minute, with
# real input on the host's screen (xdotool): the number shows; wheel notches up raise it and down
# lower it; a left click dims and a second restores; a right click opens the host's own menu,
# which lists the three simulated screens, then Settings, Restart and Exit; picking screen 2 makes
# it active, Settings shows the settings window, Exit ends the program.
#
#   tests/e2e/linux_hosts_e2e.sh BUILD_DIR xfce|lxqt
#
# The screenshots (the panel, enlarged, at each step; the menu; the whole screen) and the logs land
# in BUILD_DIR/e2e-linux-HOST, emptied first. The number is drawn in pure red (the program's colour
# setting), so that it can be told from any panel theme: the checks compare the red pixels only.
# Each check prints a PASS or FAIL line; the last line is "N passed, M failed".

# Many functions here run only through check and wait_until, which shellcheck cannot follow.
# shellcheck disable=SC2317
set -uo pipefail

if [ $# -ne 2 ] || { [ "$2" != xfce ] && [ "$2" != lxqt ]; }; then
  echo "usage: $0 BUILD_DIR xfce|lxqt" >&2
  exit 2
fi
readonly host=$2
# The home and the output directory are set before the private bus starts: the bus starts the
# panel's configuration service (xfconfd) with its own environment.
out="$(cd "$1" && pwd)/e2e-linux-$host"
if [ -z "${DIMWELL_E2E_PRIVATE_BUS:-}" ]; then
  rm -rf "$out"
  mkdir -p "$out/home/.config"
  export HOME="$out/home" XDG_CONFIG_HOME="$out/home/.config"
  DIMWELL_E2E_PRIVATE_BUS=1 exec dbus-run-session -- "$0" "$@"
fi

# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
linux_e2e_start "$1"

# The demo's start, and a panel's: a second or two each.
readonly LINUX_STARTUP_SECONDS=30
# The demo machine's devices, then Settings, Restart and Exit.
readonly DEMO_MENU_TEXT_ROWS=6
readonly MENU_SETTINGS_FROM_END=3
# Wider than any tray icon, narrower than a menu.
readonly MENU_LEAST_WIDTH=60
# The demo's active screen is a panel at 40 with levels every 10 from 0: a wheel turned the wrong
# way would reach the minimum with the notches up, and the notches down outnumber its levels.
readonly NOTCHES_UP=5
readonly NOTCHES_TO_MINIMUM=8
readonly PANEL_HEIGHT=28

panel_pid=""

write_configuration() {
  mkdir -p "$XDG_CONFIG_HOME/dimwell" "$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml" \
    "$XDG_CONFIG_HOME/lxqt"
  printf 'color=FF0000\n' >"$XDG_CONFIG_HOME/dimwell/settings"
  cat >"$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="$PANEL_HEIGHT"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
EOF
  cat >"$XDG_CONFIG_HOME/lxqt/panel.conf" <<EOF
[General]
__userfile__=true
panels=panel1

[panel1]
alignment=-1
hidable=false
lockPanel=true
panelSize=$PANEL_HEIGHT
iconSize=22
plugins=statusnotifier
position=Top
width=100
width-percent=true

[statusnotifier]
alignment=Right
type=statusnotifier
EOF
}

start_panel() {
  case "$host" in
    # Without a window manager the panel waits for one unless told not to.
    xfce) xfce4-panel --disable-wm-check >"$out/panel.log" 2>&1 & ;;
    lxqt) lxqt-panel >"$out/panel.log" 2>&1 & ;;
  esac
  panel_pid=$!
  program_pids+=("$panel_pid")
}

# The top strip of the screen, where the panel is.
panel_shot() {
  x_call import -window root -crop "1280x${PANEL_HEIGHT}+0+0" +repage "$1"
}

# red_mask FILE MASK: the (nearly) pure red pixels of FILE white, every other pixel black. The
# number's edges, blended with the panel, are left out, so that the panel's hover tint under the
# pointer changes nothing.
red_mask() {
  convert "$1" -fuzz 25% -fill black +opaque red -fill white -opaque red -colorspace Gray "$2"
}

# The red number's bounding box in the panel, "WxH+X+Y"; fails while there is none.
number_box() {
  local box
  panel_shot "$out/find.png" || return 1
  red_mask "$out/find.png" "$out/find_mask.png"
  [ "$(convert "$out/find_mask.png" -format '%[fx:mean>0]' info:)" = 1 ] || return 1
  box=$(convert "$out/find_mask.png" -trim -format '%wx%h%O' info:) || return 1
  echo "$box"
}

icon_shown() {
  number_box >/dev/null
}

icon_centre() {
  local box w h x y
  box=$(number_box) || return 1
  IFS='x+' read -r w h x y <<<"$box"
  echo "$((x + w / 2)) $((y + h / 2))"
}

# shot NAME: the panel as NAME.png (enlarged copy NAME_large.png) and its red pixels as
# NAME_mask.png. The pointer rests away from the panel, so that no hover tint is in the picture.
shot() {
  x_call xdotool mousemove 640 400
  sleep 0.3
  panel_shot "$out/$1.png" || return 1
  red_mask "$out/$1.png" "$out/$1_mask.png"
  local x y
  if read -r x y < <(icon_centre); then
    convert "$out/$1.png" -crop "64x$PANEL_HEIGHT+$((x > 32 ? x - 32 : 0))+0" +repage \
      -filter point -resize 800% "$out/$1_large.png"
  fi
}

same_number() {
  ! images_differ "$out/$1_mask.png" "$out/$2_mask.png"
}

other_number() {
  images_differ "$out/$1_mask.png" "$out/$2_mask.png"
}

# number_changed_from NAME NEW: the number now differs from the one in shot NAME.
number_changed_from() {
  shot "$2" && other_number "$1" "$2"
}

number_is() {
  shot "$2" && same_number "$1" "$2"
}

# over_icon XDOTOOL_ARGS...: the pointer to the number, then the rest there.
over_icon() {
  local x y
  read -r x y < <(icon_centre) || return 1
  x_call xdotool mousemove "$x" "$y" sleep 0.3 "$@"
}

mapped_windows() {
  x_call xwininfo -root -children | awk '/^ +0x/ { print $1 }' | while read -r window; do
    if x_call xwininfo -id "$window" | grep -q 'Map State: IsViewable'; then echo "$window"; fi
  done
}

# The host's open menu: a mapped top-level window from the panel's lower edge down (lxqt-panel's
# overlaps the panel by a pixel), wider than an icon, other than the settings window.
menu_window() {
  local window x y w h
  for window in $(mapped_windows); do
    read -r x y w h < <(window_geometry "$window")
    [ "$(x_call xdotool getwindowname "$window" 2>/dev/null)" = Dimwell ] && continue
    if [ "$w" -gt "$MENU_LEAST_WIDTH" ] && [ "$y" -ge "$((PANEL_HEIGHT / 2))" ] && [ "$w" -lt 1280 ]; then
      echo "$window"
      return 0
    fi
  done
  return 1
}

no_menu() {
  ! menu_window >/dev/null
}

open_menu() {
  wait_until "$REACTION_SECONDS" no_menu || return 1
  over_icon click 3 || return 1
  wait_until "$REACTION_SECONDS" menu_window >/dev/null && menu_window
}

no_qt_warning_at_start() {
  ! grep -F 'QSystemTrayIcon::setVisible' "$out/dimwell.log"
}

run() {
  "$program" --demo 2>"$out/dimwell.log" &
  program_pid=$!
  program_pids+=("$program_pid")
  local pid=$program_pid
  check "the program starts without any tray (its log shows the dump)" \
    wait_until "$LINUX_STARTUP_SECONDS" log_entry '\] Dump:' || return 1
  check "it says once that there is no tray yet" \
    test "$(grep -c 'no status notifier host yet' "$out/dimwell.log")" -eq 1
  start_panel
  check "the icon appears once the panel starts" \
    wait_until "$LINUX_STARTUP_SECONDS" icon_shown || return 1
  sleep 1
  shot start
  x_call import -window root "$out/screen_start.png"
  pass "the icon shows the number (red pixels in the panel)"

  over_icon click 1
  check "a left click dims: the number changes" \
    wait_until "$REACTION_SECONDS" number_changed_from start dimmed
  over_icon click 1
  check "a second left click restores the number it had" \
    wait_until "$REACTION_SECONDS" number_is start restored

  over_icon click --repeat "$NOTCHES_UP" --delay 150 4
  check "wheel notches up change the number" \
    wait_until "$REACTION_SECONDS" number_changed_from start wheel_up
  check "... away from the minimum: up raises" other_number dimmed wheel_up
  over_icon click --repeat "$((NOTCHES_UP + NOTCHES_TO_MINIMUM))" --delay 150 5
  check "wheel notches down lower the number to the minimum, as the dimming click does" \
    wait_until "$REACTION_SECONDS" number_is dimmed wheel_down

  local menu rows
  if menu=$(open_menu); then
    pass "a right click on the icon opens the host's menu"
    settled_screenshot "$menu" "$out/menu.png"
    x_call import -window root "$out/screen_menu.png"
    rows=$(text_rows "$out/menu.png")
    check "the menu lists the three screens, then Settings, Restart, Exit ($rows rows of text)" \
      test "$rows" -eq "$DEMO_MENU_TEXT_ROWS"
    choose Down 2
    check "picking screen 2 in the menu makes it active" \
      wait_until "$REACTION_SECONDS" log_entry '\] Change active device: ok'
    check "the icon shows screen 2's number" \
      wait_until "$REACTION_SECONDS" number_changed_from wheel_down screen2
  else
    fail "a right click on the icon opens the host's menu"
  fi

  if open_menu >/dev/null; then
    choose Up "$MENU_SETTINGS_FROM_END"
    check "Settings in the menu shows the settings window" \
      wait_until "$REACTION_SECONDS" settings_window dimwell
    x_call import -window root "$out/screen_settings.png"
  else
    fail "the menu opens for Settings"
  fi

  if open_menu >/dev/null; then
    choose Up 1
    check "Exit ends the program with exit code 0" \
      wait_until "$SHUTDOWN_SECONDS" program_ended "$pid"
    check "Exit takes the icon from the panel" wait_until "$REACTION_SECONDS" no_icon_left
  else
    fail "the menu opens for Exit"
  fi
  check "no ERROR line in the log" no_error_in_log
  check "no Qt warning of an empty tray icon" no_qt_warning_at_start
}

no_icon_left() {
  ! icon_shown
}

trap e2e_cleanup EXIT
write_configuration
start_x_server "$out" || {
  echo "FAIL: no X server"
  exit 1
}
run
summary
