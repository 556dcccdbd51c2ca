// How long the GUI thread stays away from its messages while the brightness loop talks to slow
// devices. The low-level mouse hook runs only when that thread takes messages, and the system
// passes an event on without the hook (and from Windows 7 on may drop the hook for good) when the
// hook does not answer within LowLevelHooksTimeout, at most 300 ms by default. A burst of ten wheel
// notches over the icon with synchronisation on, over a panel and three monitors, on virtual time:
// the figures are counters, in virtual milliseconds; the wall time is only the simulation's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "bench_machine.h"
#include "bench_program.h"

namespace dimwell::bench {
namespace {

constexpr int kBurstNotches = 10;
// A brisk turn of the wheel: ten notches in under a third of a second.
constexpr uint64_t kNotchIntervalMs = 30;
// Long enough for the discovery's values to settle before the burst and for the last value of the
// burst to reach every device after it.
constexpr uint64_t kSettleMs = 3000;
constexpr uint64_t kHookTimeoutMs = 300;

struct BurstFigures {
  uint64_t longestBlockedMs = 0;  // the longest stretch the thread took no message
  uint64_t worstNotchWaitMs = 0;  // the longest a notch waited for the hook to run
  int notchesOverTimeout = 0;     // notches that waited longer than the hook timeout
  std::string problem;            // empty when the burst reached every device
};

BurstFigures Burst(bool wmiPumpsMessages) {
  BenchProgram program(OnePanelThreeSlowMonitors(), {.sync = true});
  // A COM call from the GUI thread may wait in a modal loop that takes messages; DDC/CI calls
  // never do.
  program.sim.wmi.pumpMessagesOnCall = wmiPumpsMessages;
  program.Startup();
  program.Run(kSettleMs);
  BurstFigures figures;
  const platform::ScreenRect icon = *program.sim.tray.iconRect;
  program.sim.pointer.MoveTo(icon.left + icon.Width() / 2, icon.top + icon.Height() / 2);
  if (program.state.mouseHook == 0) {
    figures.problem = "entering the icon did not install the mouse hook";
    return figures;
  }

  program.sim.loop.ResetLongestBlocked();
  const uint64_t start = program.sim.loop.TickCount64();
  std::vector<uint64_t> waits;
  for (int notch = 0; notch < kBurstNotches; ++notch) {
    const uint64_t arrives = start + kNotchIntervalMs * static_cast<uint64_t>(notch);
    // The notch is a message: the hook sees it when the thread next takes messages.
    program.sim.loop.SetTimer(static_cast<uint32_t>(arrives - start), [&program, &waits, arrives] {
      waits.push_back(program.sim.loop.TickCount64() - arrives);
      program.sim.pointer.Wheel(1);
    });
  }
  program.Run(kSettleMs);

  figures.longestBlockedMs = program.sim.loop.LongestBlockedMs();
  figures.worstNotchWaitMs = waits.empty() ? 0 : *std::ranges::max_element(waits);
  figures.notchesOverTimeout = static_cast<int>(
      std::ranges::count_if(waits, [](uint64_t wait) { return wait > kHookTimeoutMs; }));
  if (waits.size() != kBurstNotches) {
    figures.problem = "not every notch reached the hook";
  } else if (!program.TargetConfirmed() ||
             program.state.syncedValue != program.state.activeTarget) {
    figures.problem = "the burst's last value did not reach every device";
  }
  return figures;
}

void BM_WheelBurstHookBlocking(benchmark::State& bs) {
  const bool wmiPumps = bs.range(0) != 0;
  BurstFigures figures;
  for (auto _ : bs)
    figures = Burst(wmiPumps);
  if (!figures.problem.empty()) bs.SkipWithError(figures.problem.c_str());
  bs.counters["longest_blocked_ms"] = static_cast<double>(figures.longestBlockedMs);
  bs.counters["worst_notch_wait_ms"] = static_cast<double>(figures.worstNotchWaitMs);
  bs.counters["notches_over_300ms"] = figures.notchesOverTimeout;
}
// One burst is the figure; repeating it gives the same virtual times.
BENCHMARK(BM_WheelBurstHookBlocking)
    ->ArgName("wmi_pumps")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dimwell::bench
