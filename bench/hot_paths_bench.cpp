// The program's hot paths on the simulated platform: the brightness loop's tick, a wheel notch
// from the mouse hook (or the tray host's report) to the rendered tray icon, and start-up with the
// discovery of every screen. Virtual time only: nothing here sleeps, and the devices answer at
// once.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "bench_machine.h"
#include "bench_program.h"

namespace dimwell::bench {
namespace {

// Long enough for the first ticks to send the target to every device and read it back.
constexpr uint64_t kSettleMs = 1000;
// The simulated shell keeps every icon it was handed; dropping them now and then keeps the
// benchmark's memory flat without timing the cleanup.
constexpr int64_t kIconUpdatesKept = 4096;
// The panel plus the eight monitors.
constexpr int kDeviceCount = 1 + kExternalMonitorCount;

// Empty when start-up found every screen working; otherwise what went wrong.
std::string StartupProblem(BenchProgram& program, bool model) {
  if (!program.state.HasDevices() || program.state.Devices().Count() != kDeviceCount)
    return "start-up did not find every screen";
  Assoc& devices = program.state.Devices();
  for (const Variant& key : devices.Keys()) {
    Assoc& device = devices[key];
    if (!device["active"].Val().ToBool()) return "a screen is not active after start-up";
    if (model && !device["internal"].Val().ToBool() && device["vcp"].Val().ToString().empty())
      return "a monitor's capabilities were not read";
  }
  if (program.state.runState != kRunRunning || program.state.activeKey.empty())
    return "start-up did not end running with an active device";
  return {};
}

void BM_SteadyStateTick(benchmark::State& bs) {
  const bool track = bs.range(0) != 0;
  BenchProgram program(OnePanelEightMonitors(), {.sync = true, .track = track});
  program.Startup();
  program.Run(kSettleMs);
  if (const std::string problem = StartupProblem(program, false); !problem.empty()) {
    bs.SkipWithError(problem.c_str());
    return;
  }
  if (!program.TargetConfirmed()) {
    bs.SkipWithError("the target was not confirmed before measuring");
    return;
  }
  AppController& controller = *program.controller;
  const size_t logLinesBefore = controller.ServiceLogger().Entries().size();
  const size_t queriesBefore = program.sim.wmi.Queries().size();

  for (auto _ : bs)
    controller.Loop().OnBrightnessTick();

  if (controller.ServiceLogger().Entries().size() != logLinesBefore)
    bs.SkipWithError("a steady-state tick wrote to the service log");
  if (!program.TargetConfirmed()) bs.SkipWithError("the target drifted during the ticks");
  // About 1/9 with tracking (a read on every ninth tick), 0 without.
  bs.counters["wmi_queries"] =
      benchmark::Counter(static_cast<double>(program.sim.wmi.Queries().size() - queriesBefore),
                         benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SteadyStateTick)->ArgName("track")->Arg(0)->Arg(1);

void BM_WheelNotchToIcon(benchmark::State& bs) {
  BenchProgram program(OnePanelEightMonitors(), {});
  program.Startup();
  if (const std::string problem = StartupProblem(program, false); !problem.empty()) {
    bs.SkipWithError(problem.c_str());
    return;
  }
  const platform::ScreenRect icon = *program.sim.tray.iconRect;
  program.sim.pointer.MoveTo(icon.left + icon.Width() / 2, icon.top + icon.Height() / 2);
  if (program.state.mouseHook == 0) {
    bs.SkipWithError("entering the icon did not install the mouse hook");
    return;
  }
  AppState& state = program.state;
  const int maximum = state.Devices()[state.activeKey]["max"].Val().ToInt();
  // Up and down in turn, starting in the direction that has room: every notch changes the value.
  int delta = state.activeTarget < maximum ? 1 : -1;
  int64_t notches = 0;

  for (auto _ : bs) {
    const int before = state.activeTarget;
    if (!program.sim.pointer.Wheel(delta) || state.activeTarget == before) {
      bs.SkipWithError("a wheel notch over the icon did not change the value");
      break;
    }
    delta = -delta;
    if (++notches % kIconUpdatesKept == 0) {
      bs.PauseTiming();
      program.sim.tray.ClearCalls();
      bs.ResumeTiming();
    }
  }

  if (program.controller->trayIcon.Text() != std::to_string(state.activeTarget) ||
      program.sim.tray.IconImage().Empty())
    bs.SkipWithError("the icon does not show the last value");
}
BENCHMARK(BM_WheelNotchToIcon);

// The same notch where the tray host reports the wheel itself (Linux): no hook in between.
void BM_HostWheelNotchToIcon(benchmark::State& bs) {
  BenchProgram program(OnePanelEightMonitors(), {});
  program.Startup();
  if (const std::string problem = StartupProblem(program, false); !problem.empty()) {
    bs.SkipWithError(problem.c_str());
    return;
  }
  AppState& state = program.state;
  const int maximum = state.Devices()[state.activeKey]["max"].Val().ToInt();
  int delta = state.activeTarget < maximum ? 1 : -1;
  int64_t notches = 0;

  for (auto _ : bs) {
    const int before = state.activeTarget;
    program.sim.tray.HostWheel(delta);
    if (state.activeTarget == before) {
      bs.SkipWithError("a wheel notch over the icon did not change the value");
      break;
    }
    delta = -delta;
    if (++notches % kIconUpdatesKept == 0) {
      bs.PauseTiming();
      program.sim.tray.ClearCalls();
      bs.ResumeTiming();
    }
  }

  if (program.controller->trayIcon.Text() != std::to_string(state.activeTarget) ||
      program.sim.tray.IconImage().Empty())
    bs.SkipWithError("the icon does not show the last value");
}
BENCHMARK(BM_HostWheelNotchToIcon);

// Only the start-up sequence is timed: creating the simulated machine and the program before it
// and tearing them down after it are not part of what the user waits for.
void BM_StartupOnePanelEightMonitors(benchmark::State& bs) {
  const ProgramOptions options{.model = bs.range(0) != 0};
  const sim::SimMachine machine = OnePanelEightMonitors();
  {
    BenchProgram check(machine, options);
    check.Startup();
    if (const std::string problem = StartupProblem(check, options.model); !problem.empty()) {
      bs.SkipWithError(problem.c_str());
      return;
    }
  }

  // Each pause lets a few microseconds of clock reading into the figure, about 2% of a start-up;
  // in return the CPU column is the start-up's own, the steady figure on a busy machine.
  for (auto _ : bs) {
    bs.PauseTiming();
    auto program = std::make_unique<BenchProgram>(machine, options);
    bs.ResumeTiming();
    program->Startup();
    bs.PauseTiming();
    program.reset();
    bs.ResumeTiming();
  }
}
BENCHMARK(BM_StartupOnePanelEightMonitors)
    ->ArgName("model")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace dimwell::bench

BENCHMARK_MAIN();
