/*
 * Joins model code and instance, both unchanged, with backslashes, so the same pair gives the same
 * string, and has the device table derive the record key from it.
 */
#include "platform/linux/screens/screen_identity.h"

#include "devices/device_table.h"

namespace dimwell::linux_platform {

std::string ScreenIdentity(std::string_view modelCode, std::string_view instance) {
  std::string identity = "DISPLAY\\";
  identity.append(modelCode).append("\\").append(instance);
  return identity;
}

std::string ScreenKey(platform::Crypto& crypto, std::string_view modelCode,
                      std::string_view instance) {
  return GetDeviceKey(crypto, ScreenIdentity(modelCode, instance));
}

}  // namespace dimwell::linux_platform
