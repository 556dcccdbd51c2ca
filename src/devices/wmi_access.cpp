/*
 * Reports whether a service is in the Running state, and reduces a WMI instance name to a device
 * key by way of its PnP part.
 */
#include "devices/wmi_access.h"

#include "devices/device_table.h"

namespace dimwell {

bool ServiceGet(platform::Wmi& wmi, std::string_view service) {
  return wmi.QueryServiceState(service) == platform::ServiceState::Running;
}

std::string WmiInstanceKey(const Context& ctx, const Variant& instanceName) {
  const platform::Platform& platform = ctx.platform;
  return GetDeviceKey(platform.crypto,
                      GetPnpFromInstanceName(instanceName.ToString(), platform.locale));
}

}  // namespace dimwell
