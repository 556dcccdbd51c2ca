#include "windows/ddc_monitor.h"

#include <cstdint>

namespace dimwell {

bool DdcMonitor::Write(int32_t value) {
  // The dispatcher never sends a negative value, so the conversion keeps it as it is.
  if (monitors_.WriteBrightness(handle_, static_cast<uint32_t>(value))) return true;
  const uint32_t error = monitors_.LastError();
  log_.Write("] ERROR!  Device #", number_,
             " failed to set monitor brightness: ", log_.SystemErrorText(error));
  return false;
}

bool DdcMonitor::Read(const Judge& judge) {
  uint32_t minimum = 0;
  uint32_t current = 0;
  uint32_t maximum = 0;
  if (!monitors_.ReadBrightness(handle_, minimum, current, maximum)) {
    const uint32_t error = monitors_.LastError();
    log_.Write("] ERROR!  Could not read brightness from device #", number_, ": ",
               log_.SystemErrorText(error));
    return false;
  }
  FixedReading reading(current);
  return judge(reading);
}

}  // namespace dimwell
