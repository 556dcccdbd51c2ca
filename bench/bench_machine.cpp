#include "bench_machine.h"

#include <string>
#include <string_view>

#include "platform/sim/sim_builders.h"

namespace dimwell::bench {
namespace {

// The panel's levels: 0 to 100 in tens, so a wheel step of 5 has to be snapped.
constexpr int32_t kPanelLevelStep = 10;
constexpr int32_t kPanelLevelMax = 100;
constexpr int32_t kPanelBrightness = 40;
// Devices answer at once: the benchmarks measure the program, not the hardware.
constexpr uint32_t kNoLatencyMs = 0;
constexpr uintptr_t kFirstDesktopHandle = 0x10001;
constexpr uint32_t kFirstPhysicalHandle = 0x21;
// The monitors start at different brightness values, so that synchronisation has work to do.
constexpr uint32_t kFirstMonitorBrightness = 45;
constexpr uint32_t kMonitorBrightnessSpacing = 5;

// A capabilities string of the size and shape real monitors report, so that parsing it costs
// what it costs on a real desk.
std::string Capabilities(std::string_view model) {
  return "(prot(monitor)type(LCD)model(" + std::string(model) +
         ")cmds(01 02 03 07 0C E3 F3)vcp(02 04 05 08 0B 0C 10 12 14(01 04 05 06 08 0B 0C) 16 18 "
         "1A 52 60(01 03 0F 11 12) 62 6C 6E 70 86(01 02 05) 87 8D(01 02) AA(01 02 FF) AC AE B2 B6 "
         "C0 C6 C8 C9 CA(01 02) CC(01 02 03 04 05 06 07 08 09 0A 0C 0D 11 12 14 1A 1E 1F 23) D6(01 "
         "04 05) DC(00 02 03 05) DF E0 E1 E2(00 01 02 04 0E 12 14 19) F0(00 08) F1(01 02) F2 FD "
         "FF)mswhql(1)asset_eep(40)mccs_ver(2.2))";
}

// Desktop monitor `index` (0 for the panel) with its one physical monitor at the defaults.
sim::SimDesktopMonitor Desktop(int index, std::string_view model, std::string_view instance) {
  return sim::Desktop({.handle = kFirstDesktopHandle + static_cast<uintptr_t>(index),
                       .displayNumber = static_cast<uintptr_t>(index) + 1,
                       .model = model,
                       .instance = instance,
                       .physical = {{.handle = kFirstPhysicalHandle + static_cast<uint32_t>(index),
                                     .latencyMs = kNoLatencyMs}}});
}

sim::SimPanel Panel(std::string_view model, std::string_view instance) {
  sim::SimPanel panel = sim::WmiScreen(sim::ModelScreen(model, instance));
  panel.brightness = kPanelBrightness;
  panel.latencyMs = kNoLatencyMs;
  std::vector<int32_t> levels;
  for (int32_t level = 0; level <= kPanelLevelMax; level += kPanelLevelStep)
    levels.push_back(level);
  panel.levels = levels;
  return panel;
}

}  // namespace

sim::SimMachine OnePanelEightMonitors() {
  sim::SimMachine machine;
  constexpr std::string_view kPanelModel = "SDC4142";
  constexpr std::string_view kPanelInstance = "4&2f1a3b5c&0&UID265988";
  machine.panels.push_back(Panel(kPanelModel, kPanelInstance));
  // The panel is a desktop monitor too; the program never asks it anything over DDC/CI.
  machine.desktop.push_back(Desktop(0, kPanelModel, kPanelInstance));

  for (int i = 1; i <= kExternalMonitorCount; ++i)
    machine.desktop.push_back(ExternalMonitor(i));
  return machine;
}

sim::SimDesktopMonitor ExternalMonitor(int index) {
  // Every monitor has a model code, instance and model name of its own.
  const std::string number = std::to_string(index);
  sim::SimDesktopMonitor desktop =
      Desktop(index, "GSM5B0" + number, "5&1c2d3e4f&0&UID435" + number);
  sim::SimPhysicalMonitor& physical = desktop.physical.front();
  physical.current =
      kFirstMonitorBrightness + kMonitorBrightnessSpacing * static_cast<uint32_t>(index - 1);
  physical.capabilities = Capabilities("27GL80" + number);
  return desktop;
}

sim::SimMachine OnePanelThreeSlowMonitors() {
  sim::SimMachine machine;
  constexpr std::string_view kPanelModel = "SDC4142";
  constexpr std::string_view kPanelInstance = "4&2f1a3b5c&0&UID265988";
  sim::SimPanel panel = Panel(kPanelModel, kPanelInstance);
  // At the bottom, so that every notch of an upward burst reaches a new level.
  panel.brightness = 0;
  panel.callMs = {kWmiReadMs, kWmiMethodMs};
  machine.panels.push_back(panel);
  machine.desktop.push_back(Desktop(0, kPanelModel, kPanelInstance));
  for (int i = 1; i <= kBurstMonitorCount; ++i) {
    const std::string number = std::to_string(i);
    sim::SimDesktopMonitor desktop = Desktop(i, "GSM5B0" + number, "5&1c2d3e4f&0&UID435" + number);
    desktop.physical.front().callMs = {kDdcReadMs, kDdcWriteMs};
    machine.desktop.push_back(std::move(desktop));
  }
  return machine;
}

}  // namespace dimwell::bench
