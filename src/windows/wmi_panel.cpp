#include "windows/wmi_panel.h"

#include <cstdint>
#include <string_view>

#include "windows/wmi_access.h"
#include "windows/wmi_display_operation.h"

namespace dimwell {

namespace {

constexpr std::string_view kSetBrightnessMethod = "WmiSetBrightness";
constexpr std::string_view kCurrentBrightness = "CurrentBrightness";
// Seconds the display driver is given to apply the value.
constexpr int32_t kSetTimeoutSeconds = 3;
// The method's result for an accepted value. It usually returns no value at all, which compares
// equal to it.
constexpr int32_t kSetAccepted = 0;

class WmiReading : public BrightnessReading {
 public:
  explicit WmiReading(platform::WmiObject& display) : display_(display) {}
  int64_t Value() override { return display_.Get(kCurrentBrightness).ToInt64(); }
  int64_t LookAgain() override { return display_.Get(kCurrentBrightness).ToInt64(); }

 private:
  platform::WmiObject& display_;
};

}  // namespace

bool WmiPanel::Write(int32_t value) {
  return WithWmiDisplay(
      log_, seams_, kQueryBrightnessMethods, key_, [&](platform::WmiObject& display) {
        const Variant result =
            display.Invoke(kSetBrightnessMethod, {Variant(kSetTimeoutSeconds), Variant(value)});
        if (result == Variant(kSetAccepted)) return true;
        log_.Write("] ERROR!  Device #", number_, " failed to set display brightness");
        return false;
      });
}

bool WmiPanel::Read(const Judge& judge) {
  return WithWmiDisplay(log_, seams_, kQueryBrightness, key_, [&](platform::WmiObject& display) {
    WmiReading reading(display);
    return judge(reading);
  });
}

}  // namespace dimwell
