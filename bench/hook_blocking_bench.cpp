// A burst of ten wheel notches over the icon with synchronisation on, over a panel and three slow
// monitors, on virtual time: the figures are counters, in virtual milliseconds; the wall time is
// only the simulation's.
//  - How long the low-level mouse hook takes to answer. The system passes an event on without the
//    hook (and from Windows 7 on may drop the hook for good) when the hook does not answer within
//    LowLevelHooksTimeout, at most 300 ms by default. The hook answers on a thread of its own.
//  - How long the GUI thread goes without taking a message: the device calls run on workers.
//  - How long after the last notch every screen holds the burst's value and has confirmed it, and
//    how many writes each screen got for the ten notches.
// And the loop's wake-ups while nothing is to do, with tracking off and on.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <map>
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

// The slowest screen's write and read: the panel's WMI method and brightness read.
constexpr uint64_t kSlowestScreenMs = std::max(kWmiMethodMs + kWmiReadMs, kDdcWriteMs + kDdcReadMs);
// Long enough for the loop to show its idle rhythm many times over.
constexpr uint64_t kIdleMs = 60'000;
constexpr double kMsPerSecond = 1000.0;

struct BurstFigures {
  uint64_t longestBlockedMs = 0;   // the longest stretch the GUI thread took no message
  uint64_t longestAnswerMs = 0;    // the longest a notch waited for the hook's answer
  int notchesOverTimeout = 0;      // notches whose answer took longer than the hook timeout
  uint64_t worstNotchToGuiMs = 0;  // the longest a notch waited for the GUI thread to act on it
  uint64_t completionMs = 0;       // from the last notch until every screen confirmed the value
  size_t mostWritesPerScreen = 0;  // the most writes one screen got for the burst
  std::string problem;             // empty when the burst reached every device
};

// Writes each screen got so far: the monitors by handle, the panel by its instance.
std::map<std::string, size_t> WritesPerScreen(const sim::SimPlatform& sim) {
  std::map<std::string, size_t> writes;
  for (const sim::DdcSetCall& call : sim.monitors.SetCalls())
    ++writes["monitor " + std::to_string(call.handle)];
  for (const sim::WmiSetCall& call : sim.wmi.SetCalls())
    ++writes[call.instanceName];
  return writes;
}

BurstFigures Burst() {
  BenchProgram program(OnePanelThreeSlowMonitors(), {.sync = true});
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
  const std::map<std::string, size_t> writesBefore = WritesPerScreen(program.sim);
  const uint64_t lastNotch =
      program.sim.loop.TickCount64() + kNotchIntervalMs * static_cast<uint64_t>(kBurstNotches - 1);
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
  // From the last notch on, the first moment every screen holds the burst's value and has read it
  // back.
  program.Run(lastNotch - program.sim.loop.TickCount64());
  while (!program.TargetConfirmed() && program.sim.loop.TickCount64() < lastNotch + kSettleMs)
    program.Run(1);
  figures.completionMs = program.sim.loop.TickCount64() - lastNotch;
  program.Run(kSettleMs);
  for (const auto& [screen, writes] : WritesPerScreen(program.sim)) {
    const auto before = writesBefore.find(screen);
    const size_t burst = writes - (before == writesBefore.end() ? 0 : before->second);
    figures.mostWritesPerScreen = std::max(figures.mostWritesPerScreen, burst);
  }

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
  BurstFigures figures;
  for (auto _ : bs)
    figures = Burst();
  if (!figures.problem.empty()) bs.SkipWithError(figures.problem.c_str());
  bs.counters["longest_blocked_ms"] = static_cast<double>(figures.longestBlockedMs);
  bs.counters["hook_longest_answer_ms"] = static_cast<double>(figures.longestAnswerMs);
  bs.counters["notches_over_300ms"] = figures.notchesOverTimeout;
  bs.counters["worst_notch_to_gui_ms"] = static_cast<double>(figures.worstNotchToGuiMs);
  bs.counters["completion_ms"] = static_cast<double>(figures.completionMs);
  bs.counters["slowest_screen_ms"] = static_cast<double>(kSlowestScreenMs);
  bs.counters["most_writes_per_screen"] = static_cast<double>(figures.mostWritesPerScreen);
}
// One burst is the figure; repeating it gives the same virtual times.
BENCHMARK(BM_WheelBurstHookBlocking)->Iterations(1)->Unit(benchmark::kMillisecond);

struct IdleWakeups {
  double perSecond = 0;        // every timer callback and posted task the GUI thread runs
  double timersPerSecond = 0;  // of those, the timer callbacks
};

// Wake-ups of the GUI thread once everything is confirmed and the pointer is away.
IdleWakeups IdleWakeupsPerSecond(bool track) {
  BenchProgram program(OnePanelThreeSlowMonitors(), {.track = track});
  program.Startup();
  program.Run(kSettleMs);
  const uint64_t messages = program.sim.loop.MessagesTaken();
  const uint64_t timers = program.sim.loop.TimersFired();
  program.Run(kIdleMs);
  const auto perSecond = [](uint64_t count) {
    return static_cast<double>(count) * kMsPerSecond / static_cast<double>(kIdleMs);
  };
  return {perSecond(program.sim.loop.MessagesTaken() - messages),
          perSecond(program.sim.loop.TimersFired() - timers)};
}

void BM_IdleWakeups(benchmark::State& bs) {
  const bool track = bs.range(0) != 0;
  IdleWakeups wakeups;
  for (auto _ : bs)
    wakeups = IdleWakeupsPerSecond(track);
  bs.counters["wakeups_per_s"] = wakeups.perSecond;
  bs.counters["timer_wakeups_per_s"] = wakeups.timersPerSecond;
}
BENCHMARK(BM_IdleWakeups)
    ->ArgName("track")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dimwell::bench
