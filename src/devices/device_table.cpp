#include "devices/device_table.h"

#include <vector>

#include "core/str_utils.h"

namespace dimwell {

std::string GetDeviceKey(platform::Crypto& crypto, std::string_view pnpPath) {
  constexpr char kHexDigits[] = "0123456789abcdef";
  std::string key;
  for (uint8_t byte : crypto.Sha1(pnpPath)) {
    key += kHexDigits[byte >> 4];
    key += kHexDigits[byte & 0x0F];
  }
  return key;
}

std::string GetPnpFromInstanceName(std::string_view instanceName,
                                   const platform::LocaleRules& locale) {
  // WMI appends "_" and an index to the "UID<number>" that ends the PNP path the desktop reports.
  const std::vector<std::string> uidPieces = SplitText(instanceName, "UID");
  const std::vector<std::string> suffix = SplitText(uidPieces.back(), "_");
  if (suffix.size() != 2) return std::string(instanceName);
  const std::string& uid = suffix[0];
  const std::string& index = suffix[1];
  return ReplaceText(instanceName, "UID" + uid + "_" + index, "UID" + uid,
                     rfReplaceAll | rfIgnoreCase, locale);
}

bool WithinRange(const DeviceRecord& record, int64_t value) {
  return value >= record.Min() && value <= record.Max();
}

void LogOutOfRange(ServiceLog& log, const DeviceRecord& record, int64_t value) {
  log.Write("] ERROR!  Device #", record.Number(), " reported brightness ", value,
            " outside its range ", record.Min(), " to ", record.Max());
}

}  // namespace dimwell
