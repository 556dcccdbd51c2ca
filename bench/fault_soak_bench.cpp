// The long fault soak: a million ticks of the brightness timer on a random PC whose devices fail,
// recover, lag and vanish at random, with the program's invariants checked after every step (the
// short form runs in the unit tests). Flat means: everything the program holds apart from the
// service log stays within what the PC explains, at any length of the run; the log grows by
// design, one line per failure, until the program restarts. Counters: the run's size, the broken
// invariants (0 expected), the tree, menu and timers at their largest, the heap in use apart from
// the log after the first start, and the most it grew within one start of the program.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "soak/stress_run.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace dimwell::bench {
namespace {

constexpr uint64_t kSoakTicks = 1'000'000;
// The heap is looked at this often: often enough to catch a peak, rarely enough to cost nothing.
constexpr uint64_t kSampleEveryTicks = 10'000;
constexpr double kKiB = 1024.0;

// Bytes of the heap in use, where the C library can tell; 0 elsewhere.
double HeapInUse() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 33)
  return static_cast<double>(mallinfo2().uordblks);
#else
  return 0;
#endif
}

// The heap in use apart from the log.
double HeapBeyondLog(const sim::StressRun& run) {
  return HeapInUse() - static_cast<double>(run.Measure().logHeapBytes);
}

void BM_FaultSoak(benchmark::State& bs) {
  const auto seed = static_cast<uint64_t>(bs.range(0));
  sim::Footprint largest;
  double heapAtFirstStart = 0;
  double mostGrowth = 0;
  uint64_t ticks = 0;
  uint64_t workingTicks = 0;
  uint64_t starts = 0;
  uint64_t violations = 0;
  std::string firstViolation;
  for (auto _ : bs) {
    sim::SeededChoices choices(seed);
    sim::StressRun run(choices, sim::MachineShape::Ordinary, sim::StepMix::Soak);
    uint64_t nextSample = kSampleEveryTicks;
    uint64_t startsSeen = 0;
    double heapAtStart = 0;
    while (run.Ticks() < kSoakTicks) {
      run.Step();
      // Each start brings its own tree, texts and documentation (the language may have changed):
      // growth is counted from the start of the running instance.
      if (run.Starts() != startsSeen) {
        startsSeen = run.Starts();
        heapAtStart = HeapBeyondLog(run);
        if (heapAtFirstStart == 0) heapAtFirstStart = heapAtStart;
      }
      if (run.Ticks() < nextSample) continue;
      nextSample += kSampleEveryTicks;
      const sim::Footprint now = run.Measure();
      largest.storeNodes = std::max(largest.storeNodes, now.storeNodes);
      largest.menuItems = std::max(largest.menuItems, now.menuItems);
      largest.pendingTimers = std::max(largest.pendingTimers, now.pendingTimers);
      largest.logEntries = std::max(largest.logEntries, now.logEntries);
      mostGrowth = std::max(mostGrowth, HeapBeyondLog(run) - heapAtStart);
    }
    ticks = run.Ticks();
    workingTicks = run.WorkingTicks();
    starts = run.Starts();
    violations = run.ViolationCount();
    if (!run.Violations().empty()) firstViolation = run.Violations().front();
  }
  if (violations > 0) bs.SkipWithError(("broken invariant: " + firstViolation).c_str());
  bs.counters["ticks"] = static_cast<double>(ticks);
  bs.counters["working_ticks"] = static_cast<double>(workingTicks);
  bs.counters["starts"] = static_cast<double>(starts);
  bs.counters["violations"] = static_cast<double>(violations);
  bs.counters["max_tree_nodes"] = static_cast<double>(largest.storeNodes);
  bs.counters["max_menu_items"] = static_cast<double>(largest.menuItems);
  bs.counters["max_timers"] = static_cast<double>(largest.pendingTimers);
  bs.counters["max_log_lines"] = static_cast<double>(largest.logEntries);
  bs.counters["heap_KiB"] = heapAtFirstStart / kKiB;
  bs.counters["max_heap_growth_KiB"] = mostGrowth / kKiB;
}
// One run is the soak; the seed picks the PC and its fortunes.
BENCHMARK(BM_FaultSoak)->ArgName("seed")->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace dimwell::bench
