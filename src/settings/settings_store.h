// The persistent settings: the program's key under the current user and the autostart value.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/context.h"

namespace dimwell {

inline constexpr std::string_view kSettingsKey = "\\SOFTWARE\\Dimwell";
inline constexpr std::string_view kRunKey = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// Registry access masks: the 64-bit view is added on 64-bit systems so that a 32-bit build reads
// and writes the same key as a 64-bit one would.
uint32_t RegistryReadAccess(platform::SystemInfo& system);
uint32_t RegistryWriteAccess(platform::SystemInfo& system);

// Stores ActMon as "actmon" so that the next start (or a restarted instance) selects the same
// device. Acts only while RunState > 0 and Store exists.
void SaveActMon(const Context& ctx);

}  // namespace dimwell
