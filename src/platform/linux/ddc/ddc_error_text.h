// The text for an error code of the DDC/CI backend, for SystemInfo::ErrorMessage.
//
// The DDC/CI monitor (screens/ddc_monitor.h) logs a failed status of libddcutil as a positive
// number: an errno value (below 3000), whose text strerror gives, or one of ddcutil's own codes
// (3001 and up, e.g. 3007 for "too many retries"), whose text only ddcutil knows. DdcErrorText
// gives the latter's description and nullopt for any other code, so that the caller falls back on
// its own texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace dimwell::linux_platform {

std::optional<std::string> DdcErrorText(uint32_t code);

}  // namespace dimwell::linux_platform
