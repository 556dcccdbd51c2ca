// The device table: one record per screen under Store["devices"], keyed by the device key. The
// record's fields are read and written through DeviceRecord.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/service_log.h"
#include "devices/device_record.h"
#include "platform/crypto.h"

namespace dimwell {

// 40 lower-case hexadecimal digits of the SHA-1 digest of the UTF-8 bytes of the path that
// identifies a screen on its platform.
std::string GetDeviceKey(platform::Crypto& crypto, std::string_view identityPath);

// Every value a device reports must lie within its record's "min".."max": a monitor's range is
// 16-bit (DDC/CI carries no more), a panel's is the percentages or levels its service gave. A value
// outside is a corrupt report and is never taken as it is.
bool WithinRange(const DeviceRecord& record, int64_t value);
// "] ERROR!  Device #<number> reported brightness <value> outside its range <min> to <max>"
void LogOutOfRange(ServiceLog& log, const DeviceRecord& record, int64_t value);

}  // namespace dimwell
