#!/usr/bin/env bash
# End-to-end test of the native Linux program with Debian's real libddcutil: the program, linked
# as shipped, runs on a faked kernel view (tests/e2e/ddc_view.sh: DRM connectors, I2C adapters,
# /dev/i2c-N, a backlight) in a private mount namespace, and its I2C calls reach the emulated
# monitors of tests/linux/ddc/i2c_emulator, preloaded. The tests' own status notifier host
# (tests/linux/e2e/sni_host, in its --commands mode) plays the user at the tray: reads the menu,
# picks a screen, turns the wheel, chooses Exit. The emulator's trace of the bus and the service
# log (the program's stderr) are then checked. The last run plugs a monitor in, out and back in
# while the program runs, and tells it each time as logind does after a sleep, from the fake
# logind (tests/linux/backlight/fake_login1) on a system bus of the run's own.
#
#   tests/e2e/linux_ddc_e2e.sh BUILD_DIR
#
# Needs root (CI runs as root): it makes its mount namespace with unshare and covers /sys and /dev
# there. BUILD_DIR is a native build; the output lands in BUILD_DIR/e2e-linux-ddc, emptied first.
# The last line is "N passed, M failed"; the exit code is non-zero when any check failed.
set -uo pipefail

if [ -z "${DIMWELL_DDC_NAMESPACE:-}" ]; then
  if [ "$(id -u)" != 0 ]; then
    echo "$0 needs root: it fakes /sys and /dev in a private mount namespace (unshare -m)" >&2
    exit 1
  fi
  DIMWELL_DDC_NAMESPACE=1 exec unshare -m "$0" "$@"
fi

# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
# shellcheck source=tests/e2e/ddc_view.sh
source "$E2E_DIR/ddc_view.sh"
linux_e2e_start "$@"
out="$build/e2e-linux-ddc"
host="$build/tests/linux/e2e/sni_host"
emulator="$build/tests/linux/ddc/libi2c_emulator.so"

# libddcutil's detection, one DDC/CI exchange (about 100 ms with its sleeps) per request, and the
# 16 failing ticks of a monitor that stopped answering fit in this.
readonly DDC_SECONDS=40

trap e2e_cleanup EXIT
rm -rf --one-file-system "$out"
mkdir -p "$out"
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="$out/runtime"
mkdir -p "$XDG_RUNTIME_DIR"
chmod 0700 "$XDG_RUNTIME_DIR"

edid() { "$E2E_DIR/make_edid.py" "$@"; }
PANEL_EDID=$(edid BOE 0a1b "")
DELL_EDID=$(edid DEL 41a8 "DELL U2415")
# A maker id with codes outside A-Z, as some monitors carry (Windows shows "@A^").
ODD_EDID=$(edid "@A^" 2701 "QX27")
NODDC_EDID=$(edid GSM 5b7f "LG TV")
LOCKED_EDID=$(edid AUS 27a1 "VG27A")
readonly PANEL_EDID DELL_EDID ODD_EDID NODDC_EDID LOCKED_EDID

# The machine: a laptop panel with its backlight, the Dell and the odd-id monitor, a monitor whose
# DDC/CI is switched off, one on a bus the user may not open, and an empty port.
ddc_view_init "$out/view"
ddc_view_connector eDP-1 connected "$PANEL_EDID" 3
ddc_view_backlight eDP-1 intel_backlight 1000 400
ddc_view_connector DP-1 connected "$DELL_EDID" 5
ddc_view_connector HDMI-A-1 connected "$ODD_EDID" 6
ddc_view_connector DP-2 connected "$NODDC_EDID" 7
ddc_view_connector DP-3 connected "$LOCKED_EDID" 9
ddc_view_connector HDMI-A-2 disconnected "" 10
DDC_VIEW_LOCKED_BUS=9 ddc_view_mount

# monitor_file DIR BUS LINES...: the emulated monitor on BUS.
monitor_file() {
  local dir=$1 bus=$2
  shift 2
  mkdir -p "$dir"
  printf '%s\n' "$@" >"$dir/i2c-$bus.monitor"
}

# settings_file DIR LINES...: the program's settings file under the config home DIR.
settings_file() {
  local dir=$1
  shift
  mkdir -p "$dir/dimwell"
  printf '%s\n' "# Dimwell settings" "$@" >"$dir/dimwell/settings"
}

# --- one run: the host, the program, the commands ---------------------------------------------

host_fd=""
command_count=0

host_said() {
  grep -qsxF -- "$1" "$run_dir/sni_host.out"
}

# start_run NAME EMULATION_DIR [PROGRAM_PREFIX...]: the host and the program of one run, the
# program on the emulated buses of EMULATION_DIR.
start_run() {
  run_dir="$out/$1"
  local emulation=$2
  shift 2
  mkdir -p "$run_dir"
  mkfifo "$run_dir/commands"
  "$host" "$run_dir" --commands <"$run_dir/commands" >"$run_dir/sni_host.out" \
    2>"$run_dir/sni_host.err" &
  program_pids+=("$!")
  exec {host_fd}>"$run_dir/commands"
  command_count=0
  wait_until "$REACTION_SECONDS" grep -qs '^watcher ready$' "$run_dir/sni_host.out" || return 1
  # A fresh capabilities cache: libddcutil keeps one in the user's cache directory.
  XDG_CONFIG_HOME="$run_dir/config" XDG_CACHE_HOME="$run_dir/cache" \
    DIMWELL_I2C_EMULATION="$emulation" LD_PRELOAD="$emulator" \
    "$@" "$program" >"$run_dir/stdout.log" 2>"$run_dir/dimwell.log" &
  program_pid=$!
  program_pids+=("$program_pid")
  wait_until "$DDC_SECONDS" host_said "PASS: the program registered its status notifier item"
}

# The host printed its "done" line for the last command, or failed and ended.
host_answered() {
  host_said "done $command_count" || grep -qs '^FAIL: ' "$run_dir/sni_host.out"
}

# send COMMAND: one command to the host; fails when the host failed or did not answer in time.
# The write is a subshell's: to a host that failed and ended, it would end this script by SIGPIPE.
send() {
  command_count=$((command_count + 1))
  (echo "$1" >&"$host_fd") 2>/dev/null
  wait_until "$DDC_SECONDS" host_answered && host_said "done $command_count"
}

end_run() {
  send exit
  wait_until "$SHUTDOWN_SECONDS" program_ended "$program_pid"
  local ended=$?
  exec {host_fd}>&-
  return $ended
}

menu_line() {
  grep '^menu: ' "$run_dir/sni_host.out" | tail -n 1
}

# trace_has LINE: the emulator traced LINE on the bus.
trace_has() {
  grep -sqxF -- "$1" "$emulation/trace.log"
}

# trace_follows FIRST SECOND: SECOND was traced after FIRST.
trace_follows() {
  awk -v a="$1" -v b="$2" '$0 == a { seen = 1 } seen && $0 == b { found = 1 } END { exit !found }' \
    "$emulation/trace.log" 2>/dev/null
}

log_has() {
  grep -qF -- "$1" "$run_dir/dimwell.log"
}

# --- run 1: discovery, names, wheel and synchronisation, the unusable monitors ---------------

emulation="$out/run1-bus"
monitor_file "$emulation" 3 "edid $PANEL_EDID" "no_ddc 1"
monitor_file "$emulation" 5 "edid $DELL_EDID" \
  "capabilities (prot(monitor)type(LCD)model(U2415)cmds(01 02 03 07 0C E3 F3)vcp(02 04 05 10 12 14(05 08 0B) 16 18 1A 60(01 0F 11) AC AE B2 B6 C6 C8 C9 D6(01 04 05) DC DF)mccs_ver(2.1)mswhql(1))" \
  "max 100" "current 70" "latency_ms 40" "slow_ms 30"
# A quirky capabilities string, as real monitors send it: the name glued to the next group.
monitor_file "$emulation" 6 "edid $ODD_EDID" \
  "capabilities (prot(monitor)type(lcd)QX27 Procmds(01 02 03 0C E3 F3)vcp(10 12)mccs_ver(2.2))" \
  "max 1024" "current 300" "latency_ms 40" "bad_checksum_every 5"
monitor_file "$emulation" 7 "edid $NODDC_EDID" "no_ddc 1"
monitor_file "$emulation" 9 "edid $LOCKED_EDID" "max 100" "current 50"
# The odd-id monitor (maximum 1024) is the active device from the start: its values need both
# bytes of the feature. Its device key is the SHA-1 of its PNP path.
odd_key=$(printf '%s' 'DISPLAY\@A^2701\card1-HDMI-A-1' | sha1sum | cut -d' ' -f1)
settings_file "$out/run1/config" "sync=true" "model=true" "actmon=$odd_key"

# The user at the tray has no right to override file permissions (as the bus of DP-3 needs).
check "the program starts on libddcutil and registers its item" \
  start_run run1 "$emulation" setpriv --bounding-set -dac_override,-dac_read_search -- || {
  summary
  exit 1
}
send menu
menu_line
check "the menu lists the panel, and the monitors by their capabilities' model names" \
  bash -c "grep -qF '1. Display BOE 0A1B' <<<'$(menu_line)' && grep -qF 'Monitor U2415' <<<'$(menu_line)' &&
    grep -qF '*3. Monitor QX27 Pro' <<<'$(menu_line)'"
check "the monitor without DDC/CI and the one on the locked bus are left out of the menu" \
  bash -c "! grep -qE 'LG TV|VG27A|GSM5B7F|AUS27A1' <<<'$(menu_line)'"
check "synchronisation brings the Dell on bus 5 to its maximum, 100 = 0x0064, at the start" \
  wait_until "$REACTION_SECONDS" trace_has "i2c-5 set 10 00 64"
mv "$emulation/trace.log" "$run_dir/discovery.trace"

send "wheel 1"
# The step is 5 percent of the range: 300 of 0..1024 is 29 percent, a notch up goes to 30 percent,
# 307 = 0x0133 on bus 6, high byte first, and read back.
check "a wheel notch lands as VCP 0x10 = 0x0133 on the active monitor's bus 6" \
  wait_until "$REACTION_SECONDS" trace_has "i2c-6 set 10 01 33"
check "the value is read back from bus 6 after the write" \
  wait_until "$REACTION_SECONDS" trace_follows "i2c-6 set 10 01 33" "i2c-6 get 10"
check "the Dell, at its maximum already, is read but sent nothing" \
  wait_until "$REACTION_SECONDS" trace_follows "i2c-6 set 10 01 33" "i2c-5 get 10"

send "click U2415"
check "picking the Dell reads it" wait_until "$REACTION_SECONDS" trace_has "i2c-5 get 10"
# The choice reads the Dell on its worker and mutes the icon meanwhile: the wheel is turned once
# the choice has ended, as a user does who sees the Dell's number.
check "the Dell becomes the active monitor" \
  wait_until "$REACTION_SECONDS" log_has "] Change active device: ok"
send "wheel -1"
check "a notch down on the Dell lands as 95 = 0x005F on bus 5" \
  wait_until "$REACTION_SECONDS" trace_has "i2c-5 set 10 00 5f"
check "synchronisation sends the odd-id monitor on bus 6 the same 95" \
  wait_until "$REACTION_SECONDS" trace_has "i2c-6 set 10 00 5f"
# The Dell replies after 70 ms, later than libddcutil's 50 ms wait, and every fifth reply of the
# odd-id monitor is garbled: libddcutil retries both, and the values above still landed.
check "the slow Dell was found busy by libddcutil's first reads" \
  bash -c "cat '$run_dir/discovery.trace' '$emulation/trace.log' | grep -qx 'i2c-5 busy'"
check "the program gave the slow Dell longer waits, with its line" \
  log_has "] The monitor on card1-DP-1 answers later than DDC/CI's timing: libddcutil waits 2 times as long for it from now on"
check "the odd-id monitor sent replies with bad checksums" \
  bash -c "cat '$run_dir/discovery.trace' '$emulation/trace.log' | grep -qx 'i2c-6 bad checksum'"
check "no request went to the monitor without DDC/CI or to the panel's bus" \
  bash -c "! cat '$run_dir/discovery.trace' '$emulation/trace.log' | grep -qE '^i2c-(3|7) (get|set|caps)'"
check "Exit ends the program" end_run

check "the capabilities were read through libddcutil in fragments of 32 bytes" \
  bash -c "grep -qx 'i2c-5 caps 0' '$run_dir/discovery.trace' && grep -qx 'i2c-5 caps 32' '$run_dir/discovery.trace'"
check "the dump names the Dell by its capabilities' model name" log_has "name = U2415"
check "the dump names the odd-id monitor by its Windows-style model code and its capabilities" \
  bash -c "grep -A1 'connector = card1-HDMI-A-1' '$run_dir/dimwell.log' | grep -qF 'edid = @A^2701' &&
    grep -qF 'name = QX27 Pro' '$run_dir/dimwell.log'"
# Maximum and current value arrive high byte first: 0x0400 and 0x012C.
check "the dump holds the odd-id monitor's maximum 1024 and current value 300" \
  bash -c "sed -n '/Dump:/,/^lang/p' '$run_dir/dimwell.log' | grep -B4 'max = 1024' | grep -qF 'edid = @A^2701' &&
    sed -n '/Dump:/,/^lang/p' '$run_dir/dimwell.log' | grep -qF 'brightness = 300'"
check "the dump holds the panel on its connector, with its backlight" \
  bash -c "grep -A1 'backlight = intel_backlight' '$run_dir/dimwell.log' | grep -qF 'brightness = 40' &&
    grep -qF 'connector = card1-eDP-1' '$run_dir/dimwell.log'"
check "the monitor without DDC/CI is left out with its line" \
  log_has "] No DDC/CI answer on /dev/i2c-7 from the monitor on card1-DP-2: DDC/CI may be switched off in the monitor's own menu"
check "and discovery's brightness error for it" \
  log_has "] ERROR!  Error while getting current brightness from physmon 1/0: invalid display"
check "the locked bus gives the permission line" \
  log_has "] No access to /dev/i2c-9 for DDC/CI with the monitor on card1-DP-3: the udev rule installed with Dimwell, or membership of group i2c, grants it"
check "libddcutil's own complaint about the locked bus is in the service log, marked" \
  log_has "] libddcutil: Open failed for /dev/i2c-9"
check "nothing reached stdout" test ! -s "$run_dir/stdout.log"
check "nothing of libddcutil reached stderr outside the service log's lines" \
  bash -c "! grep -v '^\\[' '$run_dir/dimwell.log' | grep -qE 'Open failed|/dev/i2c|/sys/class/drm|video cards'"

# --- run 2: a monitor that stops answering ----------------------------------------------------

# The Dell answers libddcutil's detection (two requests), discovery's read and the read of the
# pick, then nothing more.
emulation="$out/run2-bus"
monitor_file "$emulation" 5 "edid $DELL_EDID" "max 100" "current 70" "stop_after 4"
# Beside it, a monitor that takes no value above 80.
monitor_file "$emulation" 6 "edid $ODD_EDID" "max 100" "current 70" "clamp 80"
check "the program starts with a monitor that will stop answering" start_run run2 "$emulation"
check "picking the monitor" send "click DEL41A8"
check "turning the wheel over the icon" send "wheel 1"
check "the monitor that stopped answering is disabled with its line" \
  wait_until "$DDC_SECONDS" log_has "] ERROR!  Device #2 stopped responding and was disabled"
# Each failed tick logs its failed set; the 16th failure disables the device.
failed_sets=$(sed -n '/stopped responding/q; /Device #2 failed to set monitor brightness/p' \
  "$run_dir/dimwell.log" | wc -l)
check "it is disabled at its 16th failed tick ($failed_sets failed sets before)" \
  test "$failed_sets" -eq 16
# libddcutil tries a write four times before it gives up on the monitor.
check "the failed sets carry libddcutil's reason" \
  log_has "] ERROR!  Device #2 failed to set monitor brightness: maximum retries exceeded"
send menu
check "without the model option the monitors are named by their EDIDs' model codes" \
  bash -c "grep -qF 'Monitor DEL41A8' <<<'$(menu_line)' && grep -qF 'Monitor @A^2701' <<<'$(menu_line)'"
check "the menu no longer offers it as active" \
  bash -c "! grep -qF '*2. Monitor' <<<'$(menu_line)'"
check "picking the clamping monitor" send "click @A^2701"
# One scroll event is one notch of Step, whatever its delta.
three_notches() { send "wheel 1" && send "wheel 1" && send "wheel 1"; }
check "three notches up" three_notches
check "it clamps 85 to 80, and the read-back says so" \
  wait_until "$REACTION_SECONDS" log_has "] Device #3 brightness check failed: check 85 get 80"
check "Exit ends the program" end_run

# --- run 3: libddcutil's start on a machine without /sys/class/drm ----------------------------

# Loaded on a machine without DRM cards, libddcutil prints "Unable to open directory
# /sys/class/drm: ..." and "No video cards found in /sys/class/drm. ..." before the program runs.
# Neither the demo (which never calls it) nor the program may let them reach the terminal.
mount -t tmpfs ddc-view-no-drm /sys/class/drm
run_dir="$out/run3"
mkdir -p "$run_dir"
for mode in --demo ""; do
  name=${mode:-real}
  # shellcheck disable=SC2086 # an empty mode is no argument
  XDG_CONFIG_HOME="$run_dir/config-$name" "$program" $mode >"$run_dir/$name.out" \
    2>"$run_dir/$name.err" &
  program_pid=$!
  program_pids+=("$program_pid")
  check "the program ($name) starts and dumps its devices" \
    wait_until "$DDC_SECONDS" grep -qs "] Dump:" "$run_dir/$name.err"
  kill -TERM "$program_pid"
  check "SIGTERM ends it ($name)" wait_until "$SHUTDOWN_SECONDS" program_ended "$program_pid"
  check "libddcutil's start-up lines reached neither stdout nor stderr ($name)" \
    bash -c "! cat '$run_dir/$name.out' '$run_dir/$name.err' | grep -qE 'Unable to open directory|No video cards'"
done
umount /sys/class/drm

# --- run 4: a monitor plugged in, unplugged and plugged back while the program runs ----------

# The kernel sends no udev event into this namespace; logind's "back from sleep" on the system bus
# is the other notice the program follows. The run has a system bus of its own, where the fake
# logind owns org.freedesktop.login1 and signals PrepareForSleep on command.
login1="$build/tests/linux/backlight/fake_login1"
login1_fd=""
system_bus=""

# start_system_bus DIR: the bus, open to every client, and the fake logind on it; the bus's
# address in system_bus.
start_system_bus() {
  local dir=$1
  mkdir -p "$dir"
  cat >"$dir/bus.conf" <<BUS_CONFIG
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:dir=$dir</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
BUS_CONFIG
  dbus-daemon --config-file="$dir/bus.conf" --print-address=3 --nofork --nopidfile \
    3>"$dir/address" >"$dir/dbus-daemon.log" 2>&1 &
  program_pids+=("$!")
  wait_until "$REACTION_SECONDS" grep -qs '^unix:' "$dir/address" || return 1
  system_bus=$(head -n 1 "$dir/address")
  mkfifo "$dir/login1.commands"
  # Backlight calls, should the program make any, write into the faked /sys.
  "$login1" "$system_bus" /sys "$dir/login1.calls" grant <"$dir/login1.commands" \
    >"$dir/login1.out" 2>"$dir/login1.err" &
  program_pids+=("$!")
  exec {login1_fd}>"$dir/login1.commands"
  wait_until "$REACTION_SECONDS" grep -qsx ready "$dir/login1.out"
}

login1_said_resume() {
  grep -c '^sent resume$' "$out/run4/bus/login1.out"
}

# resume: the machine slept and is back, as logind signals it around a sleep; the time of the
# resume, in microseconds, in resumed_at.
resume() {
  local sent
  sent=$(login1_said_resume)
  (printf 'sleep\nresume\n' >&"$login1_fd") 2>/dev/null
  resumed_at=${EPOCHREALTIME/./}
  wait_until "$REACTION_SECONDS" test "$(login1_said_resume)" -gt "$sent"
}

# next_trace: what the emulator traces from now on lands in a new trace.log; the one before is
# kept as step-N.trace.
steps=0
next_trace() {
  steps=$((steps + 1))
  [ ! -e "$emulation/trace.log" ] || mv "$emulation/trace.log" "$run_dir/step-$steps.trace"
}

log_count() {
  grep -cF -- "$1" "$run_dir/dimwell.log"
}

# pick TEXT: clicks the menu entry holding TEXT and waits until the program made it active.
pick() {
  local before
  before=$(log_count "] Change active device: ok")
  send "click $1" &&
    wait_until "$REACTION_SECONDS" test "$(log_count "] Change active device: ok")" -gt "$before"
}

# wheel_lands NOTCHES LINE: in a new trace, the notches land on the bus as LINE.
wheel_lands() {
  next_trace
  send "wheel $1" && wait_until "$REACTION_SECONDS" trace_has "$2"
}

# menu_has TEXT / menu_lacks TEXT: the menu, read anew, has an entry holding TEXT, or none.
menu_has() {
  send menu && grep -qF -- "$1" <<<"$(menu_line)"
}
menu_lacks() {
  send menu && ! grep -qF -- "$1" <<<"$(menu_line)"
}

# The machine of this run: the panel, the Dell on DP-1 and an empty HDMI-A-1, whose adapter and
# /dev/i2c-6 stay, as a GPU's buses do whether a monitor is plugged in or not.
ddc_view_unplug HDMI-A-1
ddc_view_unplug DP-2
ddc_view_unplug DP-3
BENQ_EDID=$(edid BNQ 7f2b "BenQ GW2480")
readonly BENQ_EDID
emulation="$out/run4-bus"
monitor_file "$emulation" 5 "edid $DELL_EDID" "max 100" "current 70"

# plug_benq: the BenQ plugged into HDMI-A-1, its monitor answering on bus 6.
plug_benq() {
  monitor_file "$emulation" 6 "edid $BENQ_EDID" "max 100" "current 40"
  ddc_view_plug HDMI-A-1 "$BENQ_EDID"
}
unplug_benq() {
  ddc_view_unplug HDMI-A-1
  rm -f "$emulation/i2c-6.monitor"
}

check "a system bus where the fake logind owns its name" start_system_bus "$out/run4/bus" || {
  summary
  exit 1
}
check "the program starts with the Dell alone, on that system bus" \
  start_run run4 "$emulation" env DBUS_SYSTEM_BUS_ADDRESS="$system_bus" || {
  summary
  exit 1
}
# Each step stands on the ones before: the first that fails ends the scenario, so that a program
# that misses a change fails in one wait and not in one per later step.
plug_in_and_out() {
  check "the menu lists the Dell" menu_has "Monitor DEL41A8" || return
  check "and no BenQ" menu_lacks BNQ7F2B || return
  check "picking the Dell" pick DEL41A8 || return
  # The step is 5 percent of 0..100: the Dell goes from 70 to 75, 80, 85, 90, a notch at a time.
  check "a notch on the Dell lands as 75 = 0x4B on bus 5" \
    wheel_lands 1 "i2c-5 set 10 00 4b" || return

  plug_benq
  check "logind signals a resume" resume || return
  check "the BenQ plugged in is connected, with its line" \
    wait_until "$DDC_SECONDS" log_has "] Device #3 connected" || return
  # The menu is rebuilt with the line, in the same merge of what discovery found.
  check "the menu lists the BenQ" \
    wait_until "$REACTION_SECONDS" menu_has "Monitor BNQ7F2B" || return
  local shown_at=${EPOCHREALTIME/./}
  echo "from the resume to the BenQ in the menu: $(((shown_at - resumed_at) / 1000)) ms"
  check "the dump after the change holds the BenQ on its connector" \
    bash -c "sed -n '/Device #3 connected/,\$p' '$run_dir/dimwell.log' |
      grep -qF 'connector = card1-HDMI-A-1'" || return
  check "picking the BenQ" pick BNQ7F2B || return
  check "a notch on the BenQ lands as 45 = 0x2D on bus 6" \
    wheel_lands 1 "i2c-6 set 10 00 2d" || return
  check "picking the Dell again" pick DEL41A8 || return
  check "the Dell still answers after the BenQ came: 80 = 0x50 on bus 5" \
    wheel_lands 1 "i2c-5 set 10 00 50" || return

  unplug_benq
  check "logind signals the next resume" resume || return
  check "the BenQ unplugged is disconnected, with its line" \
    wait_until "$DDC_SECONDS" log_has "] Device #3 disconnected" || return
  check "the menu no longer lists the BenQ" \
    wait_until "$REACTION_SECONDS" menu_lacks BNQ7F2B || return
  check "the Dell still answers after the BenQ left: 85 = 0x55 on bus 5" \
    wheel_lands 1 "i2c-5 set 10 00 55" || return

  plug_benq
  check "logind signals a third resume" resume || return
  check "the BenQ plugged back is reconnected under its number, with its line" \
    wait_until "$DDC_SECONDS" log_has "] Device #3 reconnected" || return
  check "the menu lists the BenQ again" \
    wait_until "$REACTION_SECONDS" menu_has "Monitor BNQ7F2B" || return
  check "the Dell still answers after the BenQ came back: 90 = 0x5A on bus 5" \
    wheel_lands 1 "i2c-5 set 10 00 5a" || return
  # Its monitor file was written anew: the emulator's BenQ starts again at 40.
  check "picking the BenQ back" pick BNQ7F2B || return
  check "a notch on the BenQ back lands as 45 = 0x2D on bus 6" wheel_lands 1 "i2c-6 set 10 00 2d"
}

plug_in_and_out
check "Exit ends the program" end_run
exec {login1_fd}>&-
changes=$(grep -cE '\] Device #[0-9]+ (connected|disconnected|reconnected)$' "$run_dir/dimwell.log")
check "each change was logged once ($changes lines)" test "$changes" -eq 3
# A display left locked by libddcutil shows as a monitor that no longer answers, and libddcutil
# says why in the log.
check "no error and no line of libddcutil in the log" \
  bash -c "! grep -qE 'ERROR!|\] libddcutil: ' '$run_dir/dimwell.log'"

summary
