#!/usr/bin/env bash
# Configures clean builds, builds everything and runs every test: the logic's tests on Linux, also
# under the sanitizers, the native Linux program end to end and its Debian package, and a short
# run of every fuzz target; then the Windows program for 32- and 64-bit Windows and its end-to-end
# tests under Wine. Those run on the 64-bit build only, since this machine runs no 32-bit Windows
# code.
set -euo pipefail
cd "$(dirname "$0")/.."

# Cheap, so first: an include against the layer picture fails the run before anything is built.
scripts/check-layers.sh

scripts/install-deps.sh
build=build/test
rm -rf "$build"
# The benchmark program is built with them, not run: its figures come from an optimised build.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDIMWELL_BUILD_BENCHMARKS=ON
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
# The native Linux program driven through its icon: in an X11 system tray, and as a status
# notifier item of a tray host over D-Bus.
timeout 10m tests/e2e/linux_e2e.sh "$build"
timeout 10m tests/e2e/linux_sni_e2e.sh "$build"
# The program on Debian's libddcutil, its I2C buses emulated, in a mount namespace of its own.
timeout 5m tests/e2e/linux_ddc_e2e.sh "$build"
# The same program in real tray hosts from Debian, started before them: xfce4-panel's Status Tray
# and lxqt-panel's Status Notifier.
timeout 3m tests/e2e/linux_hosts_e2e.sh "$build" xfce
timeout 3m tests/e2e/linux_hosts_e2e.sh "$build" lxqt
# Fault trials of the settings file and of one program per session (about half a minute).
timeout 5m tests/e2e/linux_settings_trials.sh "$build"

# The Debian package, made from an optimised build of the program alone, installed with apt,
# started and removed again.
release=build/release-linux
rm -rf "$release"
cmake -S . -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDIMWELL_BUILD_TESTS=OFF
cmake --build "$release" --target dimwell dimwell_icons
(cd "$release" && cpack -G DEB)
timeout 10m tests/package/deb_test.sh "$release"/dimwell_*.deb

# The same tests once more under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitized=build/test-sanitize
rm -rf "$sanitized"
cmake -S . -B "$sanitized" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDIMWELL_SANITIZE=ON
cmake --build "$sanitized"
ctest --test-dir "$sanitized" --output-on-failure -j"$(nproc)"

# The tests that run real threads once more under ThreadSanitizer: the event loop's post from any
# thread, the mouse hook's view, which the hook's thread and the GUI thread share, and the workers
# on threads of the POSIX backends with the screens' calls they run. Only those targets, as the rest of the program runs on one
# thread.
tsan=build/tsan
rm -rf "$tsan"
cmake -S . -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDIMWELL_SANITIZE_THREAD=ON \
  -DDIMWELL_BUILD_LINUX=OFF
cmake --build "$tsan" --target cross_thread_post_test hook_view_test posix_workers_test \
  screen_workers_test
ctest --test-dir "$tsan" --output-on-failure \
  -R '^(CrossThreadPostTest|SimOtherThreadTest|OnIconTest|HookView|PosixWorkersTest|ScreenWorkersTest)'

# A few seconds of fuzzing per target: enough to catch a parser that breaks on its own corpus.
scripts/fuzz.sh 5

# windows_build ARCH DIR: a clean Release build of dimwell.exe and dimwell-demo.exe.
windows_build() {
  rm -rf "$2"
  cmake -S . -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/mingw-$1.cmake"
  cmake --build "$2"
}
windows_build i686 build/win32
windows_build x86_64 build/win64

# Every wait of the end-to-end tests is bounded; this bounds the whole, should Wine itself hang.
timeout 20m tests/e2e/wine_e2e.sh build/win64
# dimwell.exe itself on a simulated machine, through the stand-in system libraries of the Windows
# build, compared with the simulated platform of the Linux build.
timeout 20m tests/e2e/wine_machine_e2e.sh build/win64 "$build"
