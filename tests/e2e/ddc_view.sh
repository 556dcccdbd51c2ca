# shellcheck shell=bash
# A faked kernel view of a machine with a laptop panel and DDC/CI monitors, for the end-to-end
# tests of the Linux program with the real libddcutil on the emulated I2C bus
# (tests/linux/ddc/i2c_emulator). Sourced; ddc_view_mount must run as root inside a private mount
# namespace (unshare -m), since it covers /sys and /dev there:
#
#   /sys         a tmpfs holding only what the machine shows: the DRM card and its connectors
#                (status, enabled, edid, the ddc link to their I2C adapter), the adapters under
#                /sys/bus/i2c/devices with their names, the i2c-dev class and module, and the
#                panel's backlight; the real /sys/fs, /sys/kernel and /sys/devices/system stay.
#   /dev         a tmpfs with the usual nodes of the real /dev bound back, plus /dev/i2c-N nodes
#                (character devices 89:N, as i2c-dev makes them; the emulator takes their
#                opens and never opens the node itself).
#
# What Debian's libddcutil 1.4.1 reads of it (found with strace and its own trace options): it
# lists the buses through libudev (subsystem i2c-dev: /sys/class/i2c-dev/i2c-N with a uevent file,
# a subsystem link and a "name" attribute, by which it skips adapters such as SMBus; libudev also
# insists that the files lie on sysfs, which the emulator makes statfs say), reads the adapter
# under /sys/bus/i2c/devices for its report, and looks at /sys/class/drm at load (no cards: two
# lines on stdout) and for connector names. /sys/module is not looked at by the library. On
# /dev/i2c-N it uses open, I2C_FUNCS, I2C_SLAVE and I2C_RDWR transfers (its default "ioctl"
# strategy), with sleeps of 50 ms between a request and its reply and after each exchange.
#
# The machine is described before mounting, with ddc_view_connector and ddc_view_backlight, into
# the staging directory $DDC_VIEW (set by ddc_view_init).

readonly DDC_VIEW_CARD="devices/pci0000:00/0000:00:02.0"

# ddc_view_init DIR: an empty staging directory DIR for the faked /sys.
ddc_view_init() {
  DDC_VIEW="$1"
  rm -rf --one-file-system "$DDC_VIEW"
  mkdir -p "$DDC_VIEW"/sys/{class/drm,class/backlight,class/i2c-dev,class/i2c-adapter,bus/i2c/devices,module/i2c_dev} \
    "$DDC_VIEW/sys/$DDC_VIEW_CARD/drm/card1"
  ln -s "../../$DDC_VIEW_CARD/drm/card1" "$DDC_VIEW/sys/class/drm/card1"
  echo i915 >"$DDC_VIEW/sys/$DDC_VIEW_CARD/vendor_driver"
  DDC_VIEW_BUSES=()
}

# ddc_view_connector NAME STATUS EDID_HEX BUS: a connector card1-NAME; STATUS "connected" or
# "disconnected"; EDID_HEX may be empty; BUS >= 0 adds its I2C adapter i2c-BUS (named as i915
# names its buses) with its "ddc" link and /dev/i2c-BUS.
ddc_view_connector() {
  local name="card1-$1" status="$2" edid="$3" bus="$4"
  local dir="$DDC_VIEW/sys/$DDC_VIEW_CARD/drm/card1/$name"
  mkdir -p "$dir"
  echo "$status" >"$dir/status"
  if [ "$status" = connected ]; then echo enabled >"$dir/enabled"; else echo disabled >"$dir/enabled"; fi
  python3 -c 'import sys; sys.stdout.buffer.write(bytes.fromhex(sys.argv[1]))' "$edid" >"$dir/edid"
  echo 0 >"$dir/dpms"
  printf 'DEVTYPE=drm_connector\n' >"$dir/uevent"
  ln -s "../../../../../../class/drm" "$dir/subsystem"
  ln -s "../../$DDC_VIEW_CARD/drm/card1/$name" "$DDC_VIEW/sys/class/drm/$name"
  if [ "$bus" -ge 0 ]; then
    local adapter="$DDC_VIEW/sys/$DDC_VIEW_CARD/i2c-$bus"
    mkdir -p "$adapter/i2c-dev/i2c-$bus"
    echo "i915 gmbus $1" >"$adapter/name"
    echo "89:$bus" >"$adapter/i2c-dev/i2c-$bus/dev"
    echo "i915 gmbus $1" >"$adapter/i2c-dev/i2c-$bus/name"
    # What libudev takes a device by: its uevent file and its subsystem link.
    printf 'MAJOR=89\nMINOR=%s\nDEVNAME=i2c-%s\n' "$bus" "$bus" >"$adapter/i2c-dev/i2c-$bus/uevent"
    ln -s "../../../../../../class/i2c-dev" "$adapter/i2c-dev/i2c-$bus/subsystem"
    printf 'DEVTYPE=i2c_adapter\n' >"$adapter/uevent"
    ln -s "../../../../bus/i2c" "$adapter/subsystem"
    ln -s "../../../i2c-$bus" "$adapter/i2c-dev/i2c-$bus/device"
    ln -s "../../../$DDC_VIEW_CARD/i2c-$bus" "$DDC_VIEW/sys/bus/i2c/devices/i2c-$bus"
    ln -s "../../$DDC_VIEW_CARD/i2c-$bus" "$DDC_VIEW/sys/class/i2c-adapter/i2c-$bus"
    ln -s "../../$DDC_VIEW_CARD/i2c-$bus/i2c-dev/i2c-$bus" "$DDC_VIEW/sys/class/i2c-dev/i2c-$bus"
    ln -s "../../../i2c-$bus" "$dir/ddc"
    DDC_VIEW_BUSES+=("$bus")
  fi
}

# ddc_view_backlight CONNECTOR NAME MAX CURRENT: a GPU driver's backlight of card1-CONNECTOR.
ddc_view_backlight() {
  local dir="$DDC_VIEW/sys/$DDC_VIEW_CARD/drm/card1/card1-$1/$2"
  mkdir -p "$dir"
  echo "$3" >"$dir/max_brightness"
  echo "$4" >"$dir/brightness"
  # The kernel's actual_brightness follows what is written; here it is the same file.
  ln -s brightness "$dir/actual_brightness"
  echo raw >"$dir/type"
  ln -s "../../$DDC_VIEW_CARD/drm/card1/card1-$1/$2" "$DDC_VIEW/sys/class/backlight/$2"
}

# ddc_view_mount: covers /sys and /dev with the staged view. Root, in a private mount namespace.
# The real /sys and /dev are reached through a staging copy only while the pieces kept are bound
# back, and detached right after.
# DDC_VIEW_NODE_OWNER (uid:gid) and DDC_VIEW_NODE_MODE, when set, apply to /dev/i2c-* nodes;
# DDC_VIEW_LOCKED_BUS names one bus whose node only another user may open.
ddc_view_mount() {
  mount --make-rprivate /
  local keep="$DDC_VIEW/keep"
  mkdir -p "$keep/sys" "$keep/dev"
  mount --rbind /sys "$keep/sys"
  mount --rbind /dev "$keep/dev"
  mount -t tmpfs -o mode=755 ddc-view-sys /sys
  cp -a "$DDC_VIEW/sys/." /sys/
  local dir
  for dir in fs kernel devices/system; do
    [ -d "$keep/sys/$dir" ] || continue
    mkdir -p "/sys/$dir"
    mount --rbind "$keep/sys/$dir" "/sys/$dir"
  done
  mount -t tmpfs -o mode=755 ddc-view-dev /dev
  local node
  for node in null zero full random urandom tty console; do
    [ -e "$keep/dev/$node" ] || continue
    touch "/dev/$node"
    mount --bind "$keep/dev/$node" "/dev/$node"
  done
  for dir in pts shm mqueue; do
    [ -d "$keep/dev/$dir" ] || continue
    mkdir -p "/dev/$dir"
    mount --rbind "$keep/dev/$dir" "/dev/$dir"
  done
  ln -s /proc/self/fd /dev/fd
  ln -s /proc/self/fd/0 /dev/stdin
  ln -s /proc/self/fd/1 /dev/stdout
  ln -s /proc/self/fd/2 /dev/stderr
  # The real trees are needed no more: detached, they cannot be reached (nor removed) through
  # the staging directory.
  umount -R -l "$keep/sys" "$keep/dev"
  local bus
  for bus in "${DDC_VIEW_BUSES[@]}"; do
    mknod -m 0660 "/dev/i2c-$bus" c 89 "$bus"
    if [ "${DDC_VIEW_LOCKED_BUS:-}" = "$bus" ]; then
      chown 65534:65534 "/dev/i2c-$bus"
    fi
  done
}

# ddc_view_plug NAME EDID_HEX: once mounted, a monitor plugged into connector card1-NAME, as the
# kernel shows it (status, enabled, edid). Its I2C adapter stays, as the GPU's buses do; what
# answers on the bus is the emulator's monitor file.
ddc_view_plug() {
  local dir="/sys/$DDC_VIEW_CARD/drm/card1/card1-$1"
  python3 -c 'import sys; sys.stdout.buffer.write(bytes.fromhex(sys.argv[1]))' "$2" >"$dir/edid"
  echo enabled >"$dir/enabled"
  echo connected >"$dir/status"
}

# ddc_view_unplug NAME: once mounted, the monitor of connector card1-NAME unplugged: the
# connector disconnected, disabled, its EDID empty.
ddc_view_unplug() {
  local dir="/sys/$DDC_VIEW_CARD/drm/card1/card1-$1"
  echo disconnected >"$dir/status"
  echo disabled >"$dir/enabled"
  : >"$dir/edid"
}
