// The whole program started on a simulated PC made of screens described by their brightness data,
// with handles on what the user sees and does: devices by number, the tray icon, the pointer and
// the tray menu.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sim/sim_builders.h"
#include "support/program_fixture.h"
#include "tray/application_icon.h"
#include "windows/settings_registry_store.h"
#include "windows/wmi_access.h"

namespace dimwell::test {

// A laptop panel that WMI reads and dims; `levels` as the panel reports them.
struct DisplaySpec {
  int32_t brightness = 50;
  std::optional<std::vector<int32_t>> levels;
};

// An external monitor dimmed over DDC/CI.
struct MonitorSpec {
  uint32_t minimum = 0;
  uint32_t current = 50;
  uint32_t maximum = 100;
};

// Discovery numbers the displays first (1, 2, ...), in the order given, and the monitors after
// them. Every screen answers at once (no latency), so a value sent is confirmed in the same tick.
inline sim::SimMachine Machine(const std::vector<DisplaySpec>& displays,
                               const std::vector<MonitorSpec>& monitors = {}) {
  sim::SimMachine machine;
  uintptr_t desktopHandle = 0x10001;
  uint32_t physicalHandle = 0x101;
  for (size_t i = 0; i < displays.size(); ++i) {
    const std::string model = "PNL" + std::to_string(4100 + i);
    const std::string instance = "4&2f1a&0&UID" + std::to_string(265988 + i);
    sim::SimPanel panel = sim::WmiScreen({.model = model,
                                          .instance = instance,
                                          .manufacturer = "SDC",
                                          .productCode = std::string_view(model).substr(3)});
    panel.brightness = displays[i].brightness;
    panel.levels = displays[i].levels;
    machine.panels.push_back(panel);
    // The desktop lists the panel as well; discovery never asks it over DDC/CI.
    machine.desktop.push_back(sim::Desktop(
        {.handle = desktopHandle,
         .displayNumber = desktopHandle,
         .model = model,
         .instance = instance,
         .physical = {{.handle = physicalHandle++, .minimum = 0, .current = 0, .maximum = 0}}}));
    ++desktopHandle;
  }
  for (size_t i = 0; i < monitors.size(); ++i) {
    const MonitorSpec& monitor = monitors[i];
    const std::string model = "MON" + std::to_string(i + 1);
    const std::string instance = "5&1c2d&0&UID" + std::to_string(4352 + i);
    machine.desktop.push_back(sim::Desktop({.handle = desktopHandle,
                                            .displayNumber = desktopHandle,
                                            .model = model,
                                            .instance = instance,
                                            .physical = {{.handle = physicalHandle++,
                                                          .minimum = monitor.minimum,
                                                          .current = monitor.current,
                                                          .maximum = monitor.maximum}}}));
    ++desktopHandle;
  }
  return machine;
}

inline const std::vector<int32_t> kFiveLevels = {0, 20, 40, 70, 100};

constexpr platform::ScreenRect kIconRect = sim::SimNotificationArea::kDefaultIconRect;
constexpr platform::ScreenPoint kOnIcon{kIconRect.left + 8, kIconRect.top + 8};
constexpr platform::ScreenPoint kOffIcon{960, 540};

struct RunningProgram : ProgramFixture {
  using ProgramFixture::ProgramFixture;

  AppController& Controller() { return *controller; }

  std::string Key(int number) {
    for (const Variant& key : state.Devices().Keys()) {
      if (state.Devices()[key]["number"].Val().ToInt() == number) return key.ToString();
    }
    ADD_FAILURE() << "no device #" << number;
    return {};
  }
  Assoc& Record(int number) { return state.Devices()[Key(number)]; }
  int Field(int number, const char* field) { return Record(number)[field].Val().ToInt(); }
  bool IsActive(int number) { return Record(number)["active"].Val().ToBool(); }

  // The simulated physical monitor behind monitor `number`.
  sim::SimPhysicalMonitor& PhysicalMonitor(int number) {
    const uint32_t handle = Record(number)["monid"].Val().ToUInt32();
    for (sim::SimDesktopMonitor& desktop : sim.machine.desktop) {
      for (sim::SimPhysicalMonitor& physical : desktop.physical) {
        if (physical.handle == handle) return physical;
      }
    }
    throw std::logic_error("device #" + std::to_string(number) + " is no monitor");
  }
  uint32_t Handle(int number) { return Record(number)["monid"].Val().ToUInt32(); }

  // What the DDC/CI monitors were sent, as "value to #number" in the order of the commands.
  std::vector<std::string> DdcSent() {
    std::vector<std::string> sent;
    for (const sim::DdcSetCall& call : sim.monitors.SetCalls()) {
      for (const Variant& key : state.Devices().Keys()) {
        if (state.Devices()[key]["monid"].Val().ToUInt32() == call.handle) {
          sent.push_back(std::to_string(call.brightness) + " to #" +
                         state.Devices()[key]["number"].Val().ToString());
        }
      }
    }
    return sent;
  }
  // WMI reads of the displays' brightness since start-up's discovery.
  size_t DisplayReads() {
    return static_cast<size_t>(
        std::count_if(sim.wmi.Queries().begin() + static_cast<std::ptrdiff_t>(discoveryQueries),
                      sim.wmi.Queries().end(),
                      [](const sim::WmiQueryCall& call) { return call.wql == kQueryBrightness; }));
  }

  AppController& Start() {
    ProgramFixture::Start();
    discoveryQueries = sim.wmi.Queries().size();
    return *controller;
  }

  // Lets `count` ticks of the brightness loop pass (the loop's period from one to the next).
  void Ticks(int count) { sim.loop.Advance(uint64_t{kBrightnessTickMs} * count); }

  // The user chooses the step of `percent` in the settings window.
  void ChooseStep(int percent) {
    const std::vector<std::string>& items = controller->stepList.Items();
    const auto entry = std::find(items.begin(), items.end(), std::to_string(percent) + "%");
    if (entry == items.end()) throw std::logic_error("no step " + std::to_string(percent));
    controller->stepList.UserSelect(static_cast<int>(entry - items.begin()));
  }

  void PointerTo(platform::ScreenPoint at) { sim.pointer.MoveTo(at.x, at.y); }

  // The five menu words of English, as the language selection leaves them.
  void SetMenuWords() {
    Assoc& lang = (*state.store)["lang"];
    lang["display"] = "Display";
    lang["monitor"] = "Monitor";
    lang["settings"] = "Settings";
    lang["restart"] = "Restart";
    lang["exit"] = "Exit";
  }
  std::vector<std::string> MenuCaptions() {
    std::vector<std::string> captions;
    for (const auto& item : controller->trayMenu.Items())
      captions.push_back(item->caption);
    return captions;
  }
  // The item of device `number`, as its Tag names it.
  const ui::MenuItem& DeviceItem(int number) {
    for (const auto& item : controller->trayMenu.Items()) {
      if (item->onClick && item->tag == number) return *item;
    }
    throw std::logic_error("no menu item for device #" + std::to_string(number));
  }
  // The user picks device `number` in the tray menu.
  // The user chooses device `number` in the menu; returns once the choice, which reads the device
  // on its worker (after the tick in progress, if any), has ended.
  void Choose(int number) {
    controller->Menu().OnScreenChosen(DeviceItem(number));
    Settle();
  }
  // Lets virtual time pass until neither a tick nor a device choice waits for a device.
  void Settle() {
    sim.loop.RunPending();
    for (int ms = 0; (controller->Menu().Choosing() || state.tickInProgress) && ms < 60'000; ++ms)
      sim.loop.Advance(1);
  }

  bool ShowsApplicationIcon() {
    return sim.tray.IconImage() == ApplicationIcon(sim.tray.SmallIconSize());
  }
  // The tray shows the rendering of `text` (and the icon's own text is `text`).
  ::testing::AssertionResult ShowsNumber(const std::string& text) {
    TextTrayIcon& icon = controller->trayIcon;
    if (icon.Text() != text) return ::testing::AssertionFailure() << "text is " << icon.Text();
    if (sim.tray.IconImage() !=
        TrayIcon::BitmapToIcon(icon.TextBitmap(), sim.tray.SmallIconSize().width)) {
      return ::testing::AssertionFailure() << "the tray does not show the rendered text";
    }
    return ::testing::AssertionSuccess();
  }

  std::vector<std::string> LogLinesWith(std::string_view text) {
    std::vector<std::string> lines;
    for (const std::string& entry : LogEntries()) {
      if (entry.find(text) != std::string::npos) lines.push_back(entry);
    }
    return lines;
  }
  // A log entry as it is written now.
  std::string Stamped(std::string_view fixed) {
    return "[" + sim.system.LocalTimeLongFormat() + std::string(fixed);
  }
  std::optional<std::string> StoredActMon() {
    const std::optional<platform::RegistryValue> value =
        sim.registry.GetValue(kSettingsKey, "actmon");
    if (!value) return std::nullopt;
    return value->text;
  }

  size_t discoveryQueries = 0;
};

}  // namespace dimwell::test
