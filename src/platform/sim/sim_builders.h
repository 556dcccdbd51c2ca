// Building blocks of simulated machines: the screens WMI identifies, the desktop monitors and the
// identifiers that tie the two together. The demo, the benchmarks, the random machines, the tests
// and the fuzz targets all build their machines from these, so that a screen is described the same
// way everywhere. Physical monitors need no builder: write them with designated initialisers, e.g.
// `SimPhysicalMonitor{.handle = 0x21, .minimum = 10, .current = 55, .maximum = 80}`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sim/sim_machine.h"

namespace dimwell::sim {

// WMI's name fields are fixed arrays: 16 codes for manufacturer and product, 13 for the name.
inline constexpr size_t kCodeFieldSize = 16;
inline constexpr size_t kFriendlyNameSize = 13;

// The character codes of `text`, zero padded (or cut) to `size` as WMI delivers them. Each code
// is a byte of the text, never a sign-extended char.
std::vector<uint16_t> Codes(std::string_view text, size_t size = kCodeFieldSize);

// "DISPLAY\<model>\<instance>": the PNP path of a screen.
std::string PnpPath(std::string_view model, std::string_view instance);

// The device interface name the desktop reports for a monitor.
std::string InterfaceName(std::string_view model, std::string_view instance);

// How WMI identifies a screen.
struct ScreenSpec {
  std::string_view model{};         // PNP model code, e.g. "SDC4142"
  std::string_view instance{};      // PNP instance, e.g. "4&2f1a3b5c&0&UID265988"
  std::string_view manufacturer{};  // ManufacturerName, e.g. "SDC"
  std::string_view productCode{};   // ProductCodeID, e.g. "4142"
  std::string_view friendlyName{};  // UserFriendlyName; "" has length 0
};

// The manufacturer and product code as the model code spells them: its first three letters and
// the rest.
ScreenSpec ModelScreen(std::string_view model, std::string_view instance);

// A screen WMI identifies as "<PNP path>_0" and dims; brightness and levels at their defaults.
SimPanel WmiScreen(const ScreenSpec& screen);

// An external monitor WMI identifies but cannot dim.
SimPanel WmiListedMonitor(const ScreenSpec& screen);

// A desktop monitor with one active display device, the monitor `model`/`instance`.
struct DesktopSpec {
  uintptr_t handle = 0;
  uintptr_t displayNumber = 1;  // the adapter device "\\.\DISPLAY<n>"
  std::string_view model{};
  std::string_view instance{};
  std::vector<SimPhysicalMonitor> physical{};
};

SimDesktopMonitor Desktop(const DesktopSpec& shape);

// A bare desktop monitor (handles 1, 2, ...) for each physical monitor, in order, for code that
// works on the physical monitors alone.
std::vector<SimDesktopMonitor> BareDesktops(std::vector<SimPhysicalMonitor> physical);

}  // namespace dimwell::sim
