// A simulated machine with device records as discovery leaves them, and the brightness control
// that acts on them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "brightness/brightness_control.h"
#include "devices/wmi_access.h"
#include "support/sim_fixture.h"

namespace dimwell::test {

// Every log entry starts with the time of day, which the simulated clock starts at noon.
inline const std::string kStamp = "[12:00:00";

inline sim::SimPanel Panel(std::string instanceName, int32_t brightness,
                           std::optional<std::vector<int32_t>> levels = std::nullopt) {
  sim::SimPanel panel;
  panel.instanceName = std::move(instanceName);
  panel.brightness = brightness;
  panel.levels = std::move(levels);
  return panel;
}

inline sim::SimPhysicalMonitor Physical(uint32_t handle, uint32_t current, uint32_t minimum = 0,
                                        uint32_t maximum = 100) {
  sim::SimPhysicalMonitor physical;
  physical.handle = handle;
  physical.current = current;
  physical.minimum = minimum;
  physical.maximum = maximum;
  return physical;
}

// A desktop monitor for each physical monitor, in order.
inline std::vector<sim::SimDesktopMonitor> Desktop(std::vector<sim::SimPhysicalMonitor> physical) {
  std::vector<sim::SimDesktopMonitor> desktop;
  for (sim::SimPhysicalMonitor& monitor : physical) {
    sim::SimDesktopMonitor display;
    display.handle = desktop.size() + 1;
    display.physical.push_back(std::move(monitor));
    desktop.push_back(std::move(display));
  }
  return desktop;
}

struct BrightnessFixture : SimFixture {
  using SimFixture::SimFixture;

  // The record of a machine panel, numbered in the order of the calls. A level list of at least
  // three levels gives the range and the "level" subtree, as display discovery does.
  std::string AddDisplayRecord(size_t panelIndex) {
    const sim::SimPanel& panel = sim.machine.panels.at(panelIndex);
    const std::string key = WmiInstanceKey(ctx, Variant(panel.instanceName));
    TAssoc& record = AddRecord(key, true, panel.brightness);
    const bool hasLevels = panel.levels && panel.levels->size() >= 3;
    record["min"] = hasLevels ? panel.levels->front() : 0;
    record["max"] = hasLevels ? panel.levels->back() : 100;
    if (hasLevels) {
      for (int32_t level : *panel.levels)
        record["level"][level] = "";
    }
    return key;
  }

  // The record of the physical monitor of a machine desktop monitor, numbered likewise.
  std::string AddMonitorRecord(size_t desktopIndex) {
    const sim::SimPhysicalMonitor& physical = PhysicalAt(desktopIndex);
    const std::string key = "monitor-" + std::to_string(physical.handle);
    TAssoc& record = AddRecord(key, false, static_cast<int32_t>(physical.current));
    record["min"] = static_cast<int32_t>(physical.minimum);
    record["max"] = static_cast<int32_t>(physical.maximum);
    record["monid"] = physical.handle;
    return key;
  }

  sim::SimPhysicalMonitor& PhysicalAt(size_t desktopIndex) {
    return sim.machine.desktop.at(desktopIndex).physical.at(0);
  }

  int Field(const std::string& key, const char* field) { return Device(key)[field].Val().ToInt(); }

  BrightnessControl control{ctx, syncOption.CheckedGetter()};

 private:
  TAssoc& AddRecord(const std::string& key, bool internal, int32_t brightness) {
    const int32_t number = state.HasDevices() ? state.Devices().Count() + 1 : 1;
    TAssoc& record = Device(key);
    record["number"] = number;
    record["internal"] = internal;
    record["active"] = true;
    record["errors"] = 0;
    record["brightness"] = brightness;
    return record;
  }
};

}  // namespace dimwell::test
