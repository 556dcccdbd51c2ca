/*
 * Turns a screen's identity path into its table key and checks reported brightness against the
 * range in that screen's record.
 */
#include "devices/device_table.h"

namespace dimwell {

std::string GetDeviceKey(platform::Crypto& crypto, std::string_view identityPath) {
  constexpr char kHexDigits[] = "0123456789abcdef";
  std::string key;
  for (uint8_t byte : crypto.Sha1(identityPath)) {
    // The high half goes first and small bytes keep their zero: 0x0A becomes "0a".
    key += kHexDigits[byte >> 4];
    key += kHexDigits[byte & 0x0F];
  }
  return key;
}

bool WithinRange(const DeviceRecord& record, int64_t value) {
  return value >= record.Min() && value <= record.Max();
}

void LogOutOfRange(ServiceLog& log, const DeviceRecord& record, int64_t value) {
  log.Write("] ERROR!  Device #", record.Number(), " reported brightness ", value,
            " outside its range ", record.Min(), " to ", record.Max());
}

}  // namespace dimwell
