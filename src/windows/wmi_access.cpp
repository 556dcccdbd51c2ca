/*
 * Checks that a service runs and turns a WMI instance name into a device key. The name is first
 * trimmed to the PNP path and then digested, because the suffix would change the key.
 */
#include "windows/wmi_access.h"

#include <vector>

#include "core/str_utils.h"
#include "devices/device_table.h"

namespace dimwell {

bool ServiceGet(platform::Wmi& wmi, std::string_view service) {
  // An unknown state is nullopt, which compares unequal to Running and so gives false.
  return wmi.QueryServiceState(service) == platform::ServiceState::Running;
}

std::string GetPnpFromInstanceName(std::string_view instanceName,
                                   const platform::LocaleRules& locale) {
  // WMI appends "_" and an index to the "UID<number>" that ends the PNP path the desktop reports.
  const std::vector<std::string> uidPieces = SplitText(instanceName, "UID");
  // For "UID4353_0" the last piece is "4353_0", split into "4353" and "0"; "4353" alone gives one
  // part and the name is returned unchanged.
  const std::vector<std::string> suffix = SplitText(uidPieces.back(), "_");
  if (suffix.size() != 2) return std::string(instanceName);
  const std::string& uid = suffix[0];
  const std::string& index = suffix[1];
  return ReplaceText(instanceName, "UID" + uid + "_" + index, "UID" + uid,
                     rfReplaceAll | rfIgnoreCase, locale);
}

std::string WmiInstanceKey(const WindowsSeams& seams, const Variant& instanceName) {
  return GetDeviceKey(seams.crypto, GetPnpFromInstanceName(instanceName.ToString(), seams.locale));
}

}  // namespace dimwell
