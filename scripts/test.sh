#!/usr/bin/env bash
# Configures clean builds and runs every test: the logic's unit tests on the simulated platform,
# the Windows program for i686 (the release) and x86_64, and the end-to-end tests of the x86_64
# build under Wine (these machines run no 32-bit code).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

build=build/test
rm -rf "$build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"

for arch in i686 x86_64; do
  win=build/win$([ "$arch" = i686 ] && echo 32 || echo 64)
  rm -rf "$win"
  cmake -S . -B "$win" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="cmake/toolchains/mingw-$arch.cmake"
  cmake --build "$win"
done

tests/e2e/wine_e2e.sh build/win64
