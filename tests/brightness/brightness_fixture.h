// A simulated machine with device records and screens as the Windows detector leaves them, and the
// brightness control that acts on them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "brightness/brightness_control.h"
#include "devices/device_record.h"
#include "platform/sim/sim_builders.h"
#include "support/await_task.h"
#include "support/sim_fixture.h"
#include "windows/ddc_monitor.h"
#include "windows/wmi_access.h"
#include "windows/wmi_panel.h"

namespace dimwell::test {

// Every log entry starts with the time of day, which the simulated clock starts at noon.
inline const std::string kStamp = "[12:00:00";

struct BrightnessFixture : SimFixture {
  using SimFixture::SimFixture;

  // The record of a machine panel, numbered in the order of the calls. A level list of at least
  // three levels gives the range and the "level" subtree, as display discovery does.
  std::string AddDisplayRecord(size_t panelIndex) {
    const sim::SimPanel& panel = sim.machine.panels.at(panelIndex);
    const std::string key = WmiInstanceKey(seams, Variant(panel.instanceName));
    Assoc& record = AddRecord(key, true, panel.brightness);
    const bool hasLevels = panel.levels && panel.levels->size() >= 3;
    record["min"] = hasLevels ? panel.levels->front() : 0;
    record["max"] = hasLevels ? panel.levels->back() : 100;
    if (hasLevels) {
      for (int32_t level : *panel.levels)
        record["level"][level] = "";
    }
    screens[key] = std::make_unique<WmiPanel>(ctx, seams, key, DeviceRecord(record).Number());
    return key;
  }

  // The record of the physical monitor of a machine desktop monitor, numbered likewise.
  std::string AddMonitorRecord(size_t desktopIndex) {
    const sim::SimPhysicalMonitor& physical = PhysicalAt(desktopIndex);
    const std::string key = "monitor-" + std::to_string(physical.handle);
    Assoc& record = AddRecord(key, false, static_cast<int32_t>(physical.current));
    record["min"] = static_cast<int32_t>(physical.minimum);
    record["max"] = static_cast<int32_t>(physical.maximum);
    record["monid"] = physical.handle;
    screens[key] = std::make_unique<DdcMonitor>(ctx, sim.monitors, physical.handle,
                                                DeviceRecord(record).Number());
    return key;
  }

  sim::SimPhysicalMonitor& PhysicalAt(size_t desktopIndex) {
    return sim.machine.desktop.at(desktopIndex).physical.at(0);
  }

  int Field(const std::string& key, const char* field) { return Device(key)[field].Val().ToInt(); }

  // The screen of a record added above.
  Screen& ScreenOf(const std::string& key) { return *screens.at(key); }

  // Runs a call of the control to its end.
  template <typename T>
  T Await(Task<T> task) {
    return AwaitOnSim(sim.loop, std::move(task));
  }

  ScreensByKey screens;
  ScreenWorkers workers{ctx, screens};
  BrightnessControl control{ctx, workers, syncOption.CheckedGetter()};

 private:
  Assoc& AddRecord(const std::string& key, bool internal, int32_t brightness) {
    const int32_t number = state.HasDevices() ? state.Devices().Count() + 1 : 1;
    Assoc& record = Device(key);
    record["number"] = number;
    record["internal"] = internal;
    record["active"] = true;
    record["errors"] = 0;
    record["brightness"] = brightness;
    return record;
  }
};

}  // namespace dimwell::test
