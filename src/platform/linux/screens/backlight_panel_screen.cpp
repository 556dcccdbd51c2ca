#include "platform/linux/screens/backlight_panel_screen.h"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "platform/linux/backlight/percent_scale.h"
#include "platform/wmi.h"

namespace dimwell::linux_platform {
namespace {

// The texts the Linux program has logged for its panels since they came through the WMI seam.
constexpr std::string_view kMessage = "] WMI message: ";
constexpr std::string_view kInvalidParameter = "Invalid parameter ";

// Thrown by a look that finds no readable value, while the judge has the reading.
struct Unreadable {};

// The first look is taken when the reading is made; a second look reads sysfs again.
class PanelReading final : public BrightnessReading {
 public:
  explicit PanelReading(const BacklightPanel& panel) : panel_(panel), value_(Look()) {}
  int64_t Value() override { return value_; }
  int64_t LookAgain() override { return Look(); }

 private:
  int64_t Look() const {
    const std::optional<uint32_t> raw = ReadRawBrightness(panel_);
    if (!raw) throw Unreadable();
    return PercentFromRaw(*raw, panel_.maxBrightness);
  }

  const BacklightPanel& panel_;
  int64_t value_;
};

}  // namespace

BacklightPanelScreen::BacklightPanelScreen(BacklightPanel panel,
                                           std::shared_ptr<Login1Client> login1,
                                           WritePath writePath, ServiceLog& log)
    : panel_(std::move(panel)), login1_(std::move(login1)), writePath_(writePath), log_(log) {}

bool BacklightPanelScreen::Listed() const {
  std::error_code error;
  return std::filesystem::exists(panel_.dir, error);
}

bool BacklightPanelScreen::Write(int32_t value) {
  if (!Listed()) return false;
  if (value < kPercentMin || value > kPercentMax) {
    log_.Write(kMessage, kInvalidParameter);
    return false;
  }
  try {
    WriteRawBrightness(panel_, RawFromPercent(value, panel_.maxBrightness), *login1_, writePath_);
  } catch (const platform::WmiScriptError& error) {
    log_.Write(kMessage, error.Description());
    return false;
  }
  return true;
}

bool BacklightPanelScreen::Read(const Judge& judge) {
  if (!Listed()) return false;
  try {
    PanelReading reading(panel_);
    return judge(reading);
  } catch (const Unreadable&) {
    log_.Write(kMessage, "Could not read the brightness of ", panel_.name);
    return false;
  }
}

}  // namespace dimwell::linux_platform
