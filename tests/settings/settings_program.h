// The whole program on a simulated PC for the settings tests: the settings are laid out in the
// registry before start-up and read back afterwards.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "devices/device_table.h"
#include "platform/sim/sim_demo_machine.h"
#include "support/program_fixture.h"
#include "windows/settings_registry_store.h"

namespace dimwell::test {

// The screens of the demo PC: the panel (#1, levels 0..100 by 10, at 40) and two monitors over
// DDC/CI, the Dell (#2, 0..100, at 70) and the BenQ.
inline constexpr std::string_view kPanelPnp = "DISPLAY\\SDC4142\\4&2f1a3b5c&0&UID265988";
inline constexpr std::string_view kDellPnp = "DISPLAY\\DEL41A8\\5&1c2d3e4f&0&UID4352";
// A projector that WMI lists but neither WMI nor DDC/CI can dim: an inactive device.
inline constexpr std::string_view kProjectorPnp = "DISPLAY\\PRJ0001\\5&1c2d3e4f&0&UID4360";

inline constexpr const char* kExecutablePath = "C:\\Tools\\Dimwell.exe";
inline constexpr const char* kQuotedExecutablePath = "\"C:\\Tools\\Dimwell.exe\"";

inline sim::SimMachine DemoWithProjector() {
  sim::SimMachine machine = sim::DemoMachine();
  sim::SimPanel projector;
  projector.instanceName = std::string(kProjectorPnp) + "_0";
  projector.brightnessClass = false;
  projector.methodsClass = false;
  machine.panels.push_back(projector);
  return machine;
}

struct SettingsProgram : ProgramFixture {
  explicit SettingsProgram(sim::SimMachine machine = DemoWithProjector())
      : ProgramFixture(std::move(machine)) {
    sim.system.executablePath = kExecutablePath;
  }

  AppController& C() { return *controller; }
  std::string Key(std::string_view pnp) { return GetDeviceKey(sim.crypto, pnp); }

  void Store(std::string_view name, std::string_view text) {
    sim.registry.SetText(kSettingsKey, name, text);
  }
  // The text of a stored value; nullopt when it is absent.
  std::optional<std::string> Stored(std::string_view name,
                                    std::string_view path = kSettingsKey) const {
    const std::optional<platform::RegistryValue> value = sim.registry.GetValue(path, name);
    if (!value) return std::nullopt;
    return value->text;
  }
  // A log entry as it is written now.
  std::string Stamped(std::string_view fixed) {
    return "[" + sim.system.LocalTimeLongFormat() + std::string(fixed);
  }
};

}  // namespace dimwell::test
