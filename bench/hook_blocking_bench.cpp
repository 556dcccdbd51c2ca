// How long the low-level mouse hook takes to answer while the brightness loop talks to slow devices
// on the GUI thread. The system passes an event on without the hook (and from Windows 7 on may drop
// the hook for good) when the hook does not answer within LowLevelHooksTimeout, at most 300 ms by
// default. The hook answers on a thread of its own; the GUI thread acts on the notches it posts
// when it next takes messages, which may be long after. A burst of ten wheel notches over the icon
// with synchronisation on, over a panel and three monitors, on virtual time: the figures are
// counters, in virtual milliseconds; the wall time is only the simulation's.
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
  uint64_t longestBlockedMs = 0;   // the longest stretch the GUI thread took no message
  uint64_t longestAnswerMs = 0;    // the longest a notch waited for the hook's answer
  int notchesOverTimeout = 0;      // notches whose answer took longer than the hook timeout
  uint64_t worstNotchToGuiMs = 0;  // the longest a notch waited for the GUI thread to act on it
  std::string problem;             // empty when the burst reached every device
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
  std::vector<uint64_t> answers;
  std::vector<uint64_t> toGui;
  int swallowed = 0;
  for (int notch = 0; notch < kBurstNotches; ++notch) {
    const uint64_t after = kNotchIntervalMs * static_cast<uint64_t>(notch);
    const uint64_t arrives = program.sim.loop.TickCount64() + after;
    // The notch comes at its time, whatever the GUI thread is doing, and the hook's thread answers
    // it; the GUI thread takes what the hook posted when it next takes messages.
    program.sim.loop.AtOtherThread(after, [&program, &answers, &toGui, &swallowed, arrives] {
      if (program.sim.pointer.Wheel(1)) ++swallowed;
      answers.push_back(program.sim.loop.TickCount64() - arrives);
      // Posted behind the notch from the same thread, so it runs right after the notch's task.
      program.sim.loop.PostFromAnyThread([&program, &toGui, arrives] {
        toGui.push_back(program.sim.loop.TickCount64() - arrives);
      });
    });
  }
  program.Run(kSettleMs);

  figures.longestBlockedMs = program.sim.loop.LongestBlockedMs();
  figures.longestAnswerMs = answers.empty() ? 0 : *std::ranges::max_element(answers);
  figures.notchesOverTimeout = static_cast<int>(
      std::ranges::count_if(answers, [](uint64_t answer) { return answer > kHookTimeoutMs; }));
  figures.worstNotchToGuiMs = toGui.empty() ? 0 : *std::ranges::max_element(toGui);
  if (answers.size() != kBurstNotches || toGui.size() != kBurstNotches) {
    figures.problem = "not every notch reached the hook and the GUI thread";
  } else if (swallowed != kBurstNotches) {
    figures.problem = "the hook passed a notch over the icon on";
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
  bs.counters["hook_longest_answer_ms"] = static_cast<double>(figures.longestAnswerMs);
  bs.counters["notches_over_300ms"] = figures.notchesOverTimeout;
  bs.counters["worst_notch_to_gui_ms"] = static_cast<double>(figures.worstNotchToGuiMs);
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
