// The values of sysfs attribute files the backlight class shows: the kernel prints one number or
// one word per file, followed by a newline.
//
// Contract: the input is the file's whole text, untrusted; nothing throws. A number is decimal
// digits only (no sign, no blanks), fits 32 bits unsigned and may be followed by one newline; any
// other text is no value.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace dimwell::linux_platform {

// How a backlight device reaches the hardware, as its "type" file says. The order is the kernel's
// order of preference when several devices drive one panel: firmware before platform before raw.
enum class BacklightType { Firmware, Platform, Raw };

std::optional<uint32_t> ParseSysfsNumber(std::string_view text);

// nullopt for a type the kernel does not document.
std::optional<BacklightType> ParseBacklightType(std::string_view text);

}  // namespace dimwell::linux_platform
