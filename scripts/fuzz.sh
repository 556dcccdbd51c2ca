#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang and runs each on its corpus; fails when any
# target crashes or breaks an invariant.
#
#   scripts/fuzz.sh [SECONDS [JOBS [TARGET...]]]
#
# SECONDS: run time per target (default 5, enough for CI). JOBS: parallel fuzzing processes per
# target (default 1; libFuzzer's -fork mode). Without TARGET every fuzz/*_fuzz.cpp runs. Inputs
# that grow coverage collect in build/fuzz/corpus/<name>/ and are kept between runs; a crashing
# input lands in build/fuzz/crashes/ as crash-<hash> (or leak-, timeout-, oom-), with the target's
# report in build/fuzz/logs/<name>.log. Replay one with build/fuzz/fuzz/<name>_fuzz <file>.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-5}
jobs=${2:-1}
shift $(($# < 2 ? $# : 2))

build=build/fuzz
CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDIMWELL_BUILD_FUZZERS=ON -DDIMWELL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build"

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for source in fuzz/*_fuzz.cpp; do
    name=$(basename "$source" .cpp)
    targets+=("${name%_fuzz}")
  done
fi

mkdir -p "$build/crashes" "$build/logs"
failed=()
for name in "${targets[@]}"; do
  corpus="$build/corpus/$name"
  seeds="fuzz/corpus/$name"
  mkdir -p "$corpus" "$seeds"
  log="$build/logs/$name.log"
  echo "== $name: ${seconds}s, $jobs job(s)"
  # Several jobs fuzz in forked processes that share the corpus; the run stops at the first crash.
  parallel=()
  [ "$jobs" -gt 1 ] && parallel=(-fork="$jobs")
  if "$build/fuzz/${name}_fuzz" "${parallel[@]}" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/crashes/" \
    "$corpus" "$seeds" >"$log" 2>&1; then
    grep -h "stat::number_of_executed_units" "$log" | tail -1 || true
  else
    echo "!! $name failed; see $log and $build/crashes/"
    tail -n 30 "$log"
    failed+=("$name")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing failed: ${failed[*]}"
  exit 1
fi
echo "fuzzing passed: ${targets[*]}"
