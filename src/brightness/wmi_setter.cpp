#include <cstdint>
#include <string_view>

#include "brightness/brightness_control.h"
#include "brightness/wmi_display_operation.h"
#include "devices/wmi_access.h"

namespace dimwell {

namespace {

constexpr std::string_view kSetBrightnessMethod = "WmiSetBrightness";
// Seconds the display driver is given to apply the value.
constexpr int32_t kSetTimeoutSeconds = 3;
// The method's result for an accepted value. It usually returns no value at all, which compares
// equal to it.
constexpr int32_t kSetAccepted = 0;

}  // namespace

bool BrightnessControl::SetMonitorBrightnessInternal(const std::string& n, int brightness) {
  return WithWmiDisplay(ctx_, kQueryBrightnessMethods, n, [&](platform::WmiObject& display) {
    const Variant result =
        display.Invoke(kSetBrightnessMethod, {Variant(kSetTimeoutSeconds), Variant(brightness)});
    if (result == Variant(kSetAccepted)) return true;
    ctx_.log.Write("] ERROR!  Device #", Device(n).Number(), " failed to set display brightness");
    return false;
  });
}

}  // namespace dimwell
