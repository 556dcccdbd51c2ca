// The device table: one record per screen under Store["devices"], keyed by the device key.
//
// Record fields: "pnp", "number", "name", "internal", "active", "errors", "brightness", "min",
// "max", "levels", "level" (subtree of supported levels), "monid", "vcp".
#pragma once

#include <string>
#include <string_view>

#include "platform/crypto.h"
#include "platform/system_info.h"

namespace dimwell {

// 40 lower-case hexadecimal digits of the SHA-1 digest of the UTF-8 bytes of a PNP path.
std::string GetDeviceKey(platform::Crypto& crypto, std::string_view pnpPath);

// The PNP path of a WMI monitor instance name: "...UID4353_0" becomes "...UID4353".
std::string GetPnpFromInstanceName(std::string_view instanceName,
                                   const platform::LocaleRules& locale);

}  // namespace dimwell
