#include "windows/wmi_access.h"

#include "devices/device_table.h"

namespace dimwell {

bool ServiceGet(platform::Wmi& wmi, std::string_view service) {
  return wmi.QueryServiceState(service) == platform::ServiceState::Running;
}

std::string WmiInstanceKey(const WindowsSeams& seams, const Variant& instanceName) {
  return GetDeviceKey(seams.crypto, GetPnpFromInstanceName(instanceName.ToString(), seams.locale));
}

}  // namespace dimwell
