// The display connectors the kernel's DRM drivers list under /sys/class/drm, with what the program
// needs to know a screen by: its EDID, whether a screen is connected, and the I2C bus its DDC/CI
// channel runs on.
//
// Contract:
//  - Every function takes the sysfs root ("/sys" on a real machine; tests pass a directory of
//    their own) and only reads below it. Nothing throws: an unreadable entry counts as absent.
//  - Connectors are listed in name order, so that the program numbers screens the same way at
//    every start.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dimwell::linux_platform {

inline constexpr std::string_view kSysRoot = "/sys";

struct DrmConnector {
  std::string name;            // e.g. "card1-eDP-1"
  std::filesystem::path path;  // the connector's own directory, symbolic links resolved
  bool connected = false;
  std::vector<uint8_t> edid;  // empty while no screen answers
  std::optional<int> i2cBus;  // N of /dev/i2c-N for the DDC channel

  // A panel built into the machine: eDP, LVDS or DSI.
  bool BuiltIn() const;
};

// N of an I2C adapter's name "i2c-N" (decimal digits only, no sign, within int); nullopt for any
// other name.
std::optional<int> I2cBusNumber(std::string_view name);

std::vector<DrmConnector> ListDrmConnectors(const std::filesystem::path& sysRoot);

// The connector a device of another class (a backlight, say) belongs to: the one whose directory
// holds the device's own, symbolic links resolved. nullopt for a device no connector holds (a
// firmware backlight).
std::optional<DrmConnector> ConnectorHolding(const std::vector<DrmConnector>& connectors,
                                             const std::filesystem::path& device);

}  // namespace dimwell::linux_platform
