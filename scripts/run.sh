#!/usr/bin/env bash
# Builds Dimwell and starts it on the simulated machine (a laptop panel and two DDC/CI monitors),
# printing the service log.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDIMWELL_BUILD_TESTS=OFF
cmake --build "$build" --target dimwell-sim-demo
"$build/src/platform/sim/dimwell-sim-demo"
