#include "soak/random_machine.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "devices/device_table.h"
#include "platform/sim/sim_builders.h"
#include "windows/settings_registry_store.h"

namespace dimwell::sim {
namespace {

// A handful of screens is what a desk has; more would only slow every tick of a long run.
constexpr uint32_t kMaxPanels = 2;
constexpr uint32_t kMaxMonitors = 3;
// WMI identifies some external monitors as well (it cannot dim them).
constexpr uint32_t kWmiListedMonitorOdds = 3;
// WMI reports brightness in percent, its level lists within it.
constexpr uint32_t kPercentMax = 100;
constexpr uint32_t kMaxLevels = 12;
// DDC/CI carries 16-bit values; most monitors use 0 to 100, some more.
constexpr uint32_t kDdcValueMax = 0xFFFF;
constexpr uint32_t kTypicalMonitorMax = 255;
// Devices that take up to a few tenths of a second to show a value or to answer a call.
constexpr uint32_t kMaxLatencyMs = 300;
constexpr uint32_t kMaxReadMs = 60;
constexpr uint32_t kMaxWriteMs = 120;
constexpr uintptr_t kFirstDesktopHandle = 0x10001;
constexpr uint32_t kFirstPhysicalHandle = 0x21;
// A value somewhere in the whole 32-bit range, drawn so that the edges come up often.
uint32_t AnyValue(Choices& choices) {
  constexpr uint32_t kEdges[] = {0, 1, 100, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF};
  return choices.OneIn(2) ? choices.Pick(kEdges) : choices.Between(0, UINT32_MAX);
}

std::optional<std::vector<int32_t>> Levels(Choices& choices, MachineShape shape) {
  switch (choices.Below(4)) {
    case 0:
      return std::nullopt;
    case 1: {  // one or two levels: too few for a level list, the panel then counts 0 to 100
      std::vector<int32_t> levels(choices.Between(0, 2));
      for (int32_t& level : levels)
        level = static_cast<int32_t>(choices.Between(0, kPercentMax));
      return levels;
    }
    default:
      break;
  }
  std::vector<int32_t> levels;
  const uint32_t count = choices.Between(3, kMaxLevels);
  if (shape == MachineShape::Odd && choices.OneIn(2)) {
    for (uint32_t i = 0; i < count; ++i)
      levels.push_back(static_cast<int32_t>(AnyValue(choices)));
    return levels;
  }
  for (uint32_t i = 0; i < count; ++i)
    levels.push_back(static_cast<int32_t>(choices.Between(0, kPercentMax)));
  std::ranges::sort(levels);
  levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
  return levels;
}

CallCosts Costs(Choices& choices) {
  return {choices.Between(0, kMaxReadMs), choices.Between(0, kMaxWriteMs)};
}

// Desktop monitor `index` of the machine, its physical monitors still to come.
SimDesktopMonitor DesktopAt(size_t index, const std::string& model, const std::string& instance) {
  return Desktop({.handle = kFirstDesktopHandle + index,
                  .displayNumber = index + 1,
                  .model = model,
                  .instance = instance});
}

class Builder {
 public:
  Builder(Choices& choices, MachineShape shape) : choices_(choices), shape_(shape) {}

  RandomPc Build() {
    const uint32_t fewest = shape_ == MachineShape::Ordinary ? 1 : 0;
    const uint32_t panels = choices_.Between(fewest, kMaxPanels);
    for (uint32_t i = 0; i < panels; ++i)
      AddPanel();
    const uint32_t monitors = choices_.Between(fewest, kMaxMonitors);
    for (uint32_t i = 0; i < monitors; ++i)
      AddMonitor(choices_.OneIn(kWmiListedMonitorOdds));
    if (shape_ == MachineShape::Odd && !pc_.machine.panels.empty() && choices_.OneIn(4)) {
      // WMI lists one screen twice.
      pc_.machine.panels.push_back(
          pc_.machine.panels[choices_.Below(static_cast<uint32_t>(pc_.machine.panels.size()))]);
    }
    return std::move(pc_);
  }

 private:
  void AddPanel() {
    const std::string model = "SDC" + std::to_string(4100 + screens_);
    const std::string instance = "4&2f1a&0&UID" + std::to_string(265988 + screens_);
    SimPanel panel = WmiScreen(ModelScreen(model, instance));
    panel.levels = Levels(choices_, shape_);
    if (panel.levels && !panel.levels->empty() && choices_.OneIn(2)) {
      panel.brightness =
          (*panel.levels)[choices_.Below(static_cast<uint32_t>(panel.levels->size()))];
    } else {
      panel.brightness = static_cast<int32_t>(shape_ == MachineShape::Odd && choices_.OneIn(4)
                                                  ? AnyValue(choices_)
                                                  : choices_.Between(0, kPercentMax));
    }
    panel.latencyMs = choices_.Between(0, kMaxLatencyMs);
    panel.callMs = Costs(choices_);
    pc_.machine.panels.push_back(panel);
    // A panel is a desktop monitor too, unless the desktop does not show it (lid closed); it
    // answers no DDC/CI read and has no range.
    if (!choices_.OneIn(4)) {
      SimDesktopMonitor desktop = DesktopAt(pc_.machine.desktop.size(), model, instance);
      SimPhysicalMonitor physical;
      physical.handle = NextPhysicalHandle();
      physical.getBrightnessError = kErrorGraphicsDdcciInvalidData;
      physical.current = physical.maximum = 0;
      desktop.physical = {physical};
      pc_.machine.desktop.push_back(desktop);
    }
    pc_.pnpPaths.push_back(PnpPath(model, instance));
    ++screens_;
  }

  void AddMonitor(bool wmiListed) {
    const std::string model = "GSM5B0" + std::to_string(screens_);
    const std::string instance = "5&1c2d&0&UID" + std::to_string(4352 + screens_);
    if (wmiListed) {
      pc_.machine.panels.push_back(WmiListedMonitor(ModelScreen(model, instance)));
    }
    SimDesktopMonitor desktop = DesktopAt(pc_.machine.desktop.size(), model, instance);
    SimPhysicalMonitor physical = RandomPhysical();
    physical.capabilities = choices_.OneIn(2) ? "(prot(monitor)type(LCD)model(27GL8" +
                                                    std::to_string(screens_) + ")vcp(10 12))"
                                              : "";
    desktop.physical = {physical};
    pc_.machine.desktop.push_back(desktop);
    pc_.pnpPaths.push_back(PnpPath(model, instance));
    ++screens_;
  }

  SimPhysicalMonitor RandomPhysical() {
    SimPhysicalMonitor physical;
    physical.handle = NextPhysicalHandle();
    if (shape_ == MachineShape::Odd && choices_.OneIn(2)) {
      physical.minimum = AnyValue(choices_);
      physical.current = AnyValue(choices_);
      physical.maximum = AnyValue(choices_);
    } else {
      const uint32_t top = choices_.OneIn(4) ? kDdcValueMax : kTypicalMonitorMax;
      physical.maximum = choices_.OneIn(2) ? kPercentMax : choices_.Between(1, top);
      physical.minimum = choices_.OneIn(2) ? 0 : choices_.Between(0, physical.maximum - 1);
      physical.current = choices_.Between(physical.minimum, physical.maximum);
    }
    physical.latencyMs = choices_.Between(0, kMaxLatencyMs);
    physical.callMs = Costs(choices_);
    physical.ignoreSet = choices_.OneIn(8);
    return physical;
  }

  uint32_t NextPhysicalHandle() { return kFirstPhysicalHandle + physicalHandles_++; }

  Choices& choices_;
  MachineShape shape_;
  RandomPc pc_;
  int screens_ = 0;
  uint32_t physicalHandles_ = 0;
};

// Stored texts that name a list entry, and some that name none.
constexpr const char* kColors[] = {"FFFFFF", "00ff7f", "FF0000", "12345", "zz", ""};
constexpr const char* kSteps[] = {"1", "5", "10", "50", "7", "100", "0", "101", "-5", "x"};
constexpr const char* kLanguages[] = {"System (auto)", "English", "Русский", "Українська", "xx"};
constexpr const char* kFaces[] = {"Tahoma", "Arial", "Trebuchet MS", "Comic Sans MS"};

}  // namespace

RandomPc RandomMachine(Choices& choices, MachineShape shape) {
  return Builder(choices, shape).Build();
}

void RandomSettings(Choices& choices, const RandomPc& pc, SimRegistry& registry,
                    platform::Crypto& crypto, platform::SystemInfo& system) {
  if (choices.OneIn(4)) return;  // the first start: no key at all
  for (std::string_view flag : {kSyncValue, kTrackValue, kModelValue, kHideValue}) {
    if (choices.OneIn(2)) registry.SetText(kSettingsKey, flag, "");
  }
  if (choices.OneIn(2)) registry.SetText(kSettingsKey, kColorValue, choices.Pick(kColors));
  if (choices.OneIn(2)) registry.SetText(kSettingsKey, kStepValue, choices.Pick(kSteps));
  if (choices.OneIn(2)) registry.SetText(kSettingsKey, kLangValue, choices.Pick(kLanguages));
  if (choices.OneIn(2)) registry.SetText(kSettingsKey, kFontValue, choices.Pick(kFaces));
  if (!pc.pnpPaths.empty() && choices.OneIn(2)) {
    const std::string& pnp = pc.pnpPaths[choices.Below(static_cast<uint32_t>(pc.pnpPaths.size()))];
    registry.SetText(kSettingsKey, kActMonValue, GetDeviceKey(crypto, pnp));
  } else if (choices.OneIn(2)) {
    registry.SetText(kSettingsKey, kActMonValue, GetDeviceKey(crypto, "DISPLAY\\GONE\\1"));
  }
  if (choices.OneIn(4)) registry.SetText(kRunKey, kAutorunValue, AutorunCommand(system));
  // A key that exists but cannot be opened.
  if (choices.OneIn(16)) registry.RefuseOpen(kSettingsKey);
}

}  // namespace dimwell::sim
