#!/usr/bin/env bash
# Figures of DDC/CI through Debian's libddcutil: what one brightness read, one brightness write
# and one capabilities read cost through the program's own wrapper (tests/linux/ddc/ddc_figures),
# on a monitor of the emulated I2C bus (tests/linux/ddc/i2c_emulator) that answers after the
# protocol's 40 ms, in a faked kernel view (tests/e2e/ddc_view.sh). These are the times the GUI
# thread waits in a device call. Also: a write to a monitor that stopped answering.
#
#   scripts/linux-ddc-figures.sh [BUILD_DIR [ROUNDS]]
#
# BUILD_DIR is a native build with the tests (default build/test); ROUNDS the reads and writes
# measured (default 10). Needs root, for the mount namespace (unshare -m).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${DIMWELL_DDC_NAMESPACE:-}" ]; then
  [ "$(id -u)" = 0 ] || { echo "$0 needs root (unshare -m)" >&2; exit 1; }
  DIMWELL_DDC_NAMESPACE=1 exec unshare -m "$0" "$@"
fi

build=$(cd "${1:-build/test}" && pwd)
rounds=${2:-10}
figures=$build/tests/linux/ddc/ddc_figures
emulator=$build/tests/linux/ddc/libi2c_emulator.so
for file in "$figures" "$emulator"; do
  [ -e "$file" ] || { echo "build the tests first: no $file" >&2; exit 1; }
done

work=$(mktemp -d)
# --one-file-system: should the view's mounts still be there, never remove through them.
trap 'rm -rf --one-file-system "$work"' EXIT
# shellcheck source=tests/e2e/ddc_view.sh
source tests/e2e/ddc_view.sh
edid=$(tests/e2e/make_edid.py DEL 41a8 "DELL U2415")
ddc_view_init "$work/view"
ddc_view_connector DP-1 connected "$edid" 5
ddc_view_connector DP-2 connected "$edid" 6
ddc_view_mount
capabilities="(prot(monitor)type(LCD)model(U2415)cmds(01 02 03 07 0C E3 F3)vcp(02 04 05 08 10 12 14(05 08 0B) 16 18 1A 52 60(01 0F 11) AA(01 02) AC AE B2 B6 C6 C8 C9 D6(01 04 05) DC(00 02 03 05) DF)mccs_ver(2.1)mswhql(1))"
mkdir -p "$work/bus"
printf '%s\n' "edid $edid" "capabilities $capabilities" "max 100" "current 70" "latency_ms 40" \
  >"$work/bus/i2c-5.monitor"
# The same monitor after its detection: it stops answering.
printf '%s\n' "edid $edid" "max 100" "current 70" "latency_ms 40" "stop_after 2" \
  >"$work/bus/i2c-6.monitor"

run() {
  XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config" DIMWELL_I2C_EMULATION="$work/bus" \
    LD_PRELOAD="$emulator" "$figures" "$@"
}
echo "libddcutil $(dpkg-query -W -f '${Version}' libddcutil4 2>/dev/null || echo '?'), a monitor answering after 40 ms:"
run 5 "$rounds"
echo "A monitor that stopped answering:"
run 6 1 --failing
