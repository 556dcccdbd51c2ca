// The laptop panels the kernel's backlight class can dim, one per panel, each with the identity
// its screen's record is keyed by (screens/screen_identity.h).
//
// Which devices count: every /sys/class/backlight/<name> with a documented type and a readable
// max_brightness above 0. The panel a device drives is the DRM connector whose directory holds it
// (a GPU driver's raw backlight); a device no connector holds (a firmware or platform backlight,
// e.g. acpi_video0) drives the first connected built-in panel, or, on a machine without one, a
// panel of its own whose identity is made up from the device's name. When several devices drive
// one panel, the kernel's preference decides: firmware before platform before raw, and among
// devices of one type the first by name.
//
// Contract: every function takes the sysfs root and reads only below it; nothing throws. Nothing
// is cached: a panel's current value is read again at every call, since the brightness keys
// change it behind the program's back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/backlight/sysfs_value.h"

namespace dimwell::linux_platform {

struct BacklightPanel {
  std::string name;           // the backlight device, e.g. "intel_backlight"
  std::filesystem::path dir;  // its /sys/class/backlight entry
  BacklightType type = BacklightType::Raw;
  uint32_t maxBrightness = 0;
  std::string modelCode;       // "BOE0A1B"
  std::string instance;        // the connector's name, or the device's own for a made-up identity
  std::string connector;       // the DRM connector's name; empty for a made-up identity
  bool modelFromEdid = false;  // the model code is the EDID's, not kMadeUpModelCode in its stead

  // "DISPLAY\<model code>\<instance>", the identity string earlier versions hashed into the
  // record's key, kept so that stored choices still find their panel (screens/screen_identity.h);
  // the devices that drive one panel are found here by it.
  std::string InstanceName() const;
  std::string Manufacturer() const;  // the model code's three letters
  std::string ProductCode() const;   // the model code's four hexadecimal digits
};

// Stands for the EDID model code of a panel no EDID names.
inline constexpr std::string_view kMadeUpModelCode = "LNX0000";

// In the order of the connectors' names, made-up identities after them by the device's name.
std::vector<BacklightPanel> ListBacklightPanels(const std::filesystem::path& sysRoot);

// The panel's current raw value: actual_brightness (what the hardware holds), else brightness.
// Without one, `why` (when given) is set to the file's path and what is wrong with it.
std::optional<uint32_t> ReadRawBrightness(const BacklightPanel& panel, std::string* why = nullptr);

}  // namespace dimwell::linux_platform
