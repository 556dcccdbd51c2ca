#include <cstdint>

#include "brightness/brightness_control.h"

namespace dimwell {

bool BrightnessControl::SetMonitorBrightnessExternal(const std::string& n, int brightness) {
  const DeviceRecord record = Device(n);
  platform::MonitorConfig& monitors = ctx_.platform.monitors;
  // The dispatcher never sends a negative value, so the conversion keeps it as it is.
  if (monitors.WriteBrightness(record.MonId(), static_cast<uint32_t>(brightness))) {
    return true;
  }
  const uint32_t error = monitors.LastError();
  ctx_.log.Write("] ERROR!  Device #", record.Number(),
                 " failed to set monitor brightness: ", ctx_.log.SystemErrorText(error));
  return false;
}

}  // namespace dimwell
