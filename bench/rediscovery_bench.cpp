// A monitor plugged in while the program runs, over a panel and eight monitors with model names
// whose DDC/CI calls take their usual time, on virtual time: from the notice to the new screen in
// the menu (at most the quiet second and the discovery itself), and the longest stretch the GUI
// thread goes without taking a message meanwhile (discovery runs on a worker).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "app/screen_rediscovery.h"
#include "bench_machine.h"
#include "bench_program.h"

namespace dimwell::bench {
namespace {

constexpr uint64_t kSettleMs = 3000;
// Far beyond any discovery of the machine: a screen not in the menu by then never will be.
constexpr uint64_t kGiveUpMs = 30'000;

struct RediscoveryFigures {
  uint64_t noticeToMenuMs = 0;
  uint64_t discoveryMs = 0;  // what the quiet second leaves: the discovery and the merge
  uint64_t longestBlockedMs = 0;
  std::string problem;
};

bool MenuLists(BenchProgram& program, int number) {
  for (const auto& item : program.controller->trayMenu.Items()) {
    if (item->onClick && item->tag == number) return true;
  }
  return false;
}

RediscoveryFigures PlugOneMonitor() {
  sim::SimMachine machine = OnePanelEightMonitors();
  for (sim::SimDesktopMonitor& desktop : machine.desktop)
    desktop.physical.front().callMs = {kDdcReadMs, kDdcWriteMs};
  BenchProgram program(std::move(machine), {.sync = true, .model = true});
  program.Startup();
  program.Run(kSettleMs);
  sim::SimDesktopMonitor plugged = ExternalMonitor(kExternalMonitorCount + 1);
  plugged.physical.front().callMs = {kDdcReadMs, kDdcWriteMs};
  program.sim.machine.desktop.push_back(std::move(plugged));
  // The panel is #1, the monitors follow it.
  const int newNumber = kExternalMonitorCount + 2;

  RediscoveryFigures figures;
  program.sim.loop.ResetLongestBlocked();
  const uint64_t notice = program.sim.loop.TickCount64();
  program.sim.screenChanges.Notify();
  while (!MenuLists(program, newNumber) && program.sim.loop.TickCount64() < notice + kGiveUpMs)
    program.Run(1);
  figures.noticeToMenuMs = program.sim.loop.TickCount64() - notice;
  figures.discoveryMs = figures.noticeToMenuMs - kRediscoveryQuietMs;
  program.Run(kSettleMs);
  figures.longestBlockedMs = program.sim.loop.LongestBlockedMs();
  if (!MenuLists(program, newNumber)) figures.problem = "the monitor plugged in never showed";
  return figures;
}

void BM_RediscoveryPlugOneMonitor(benchmark::State& bs) {
  RediscoveryFigures figures;
  for (auto _ : bs)
    figures = PlugOneMonitor();
  if (!figures.problem.empty()) bs.SkipWithError(figures.problem.c_str());
  bs.counters["notice_to_menu_ms"] = static_cast<double>(figures.noticeToMenuMs);
  bs.counters["discovery_ms"] = static_cast<double>(figures.discoveryMs);
  bs.counters["longest_blocked_ms"] = static_cast<double>(figures.longestBlockedMs);
}
// One plug is the figure; repeating it gives the same virtual times.
BENCHMARK(BM_RediscoveryPlugOneMonitor)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dimwell::bench
