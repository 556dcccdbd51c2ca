/*
 * Puts percent-based reads and writes on top of a panel's raw sysfs brightness. Both operations
 * first check that the device still exists, then convert through its maxBrightness. Failures from
 * the layers below arrive as exceptions, which Write and Read turn into a log line and false.
 */
#include "platform/linux/screens/backlight_panel_screen.h"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "platform/linux/backlight/percent_scale.h"

namespace dimwell::linux_platform {
namespace {

// Every line about a panel starts with its backlight device.
constexpr std::string_view kLinePrefix = "] Backlight ";

// Thrown by a look that finds no readable value, while the judge has the reading.
struct Unreadable {
  std::string why;
};

// The first look is taken when the reading is made; a second look reads sysfs again.
class PanelReading final : public BrightnessReading {
 public:
  // value_ is initialised through Look, which uses panel_, so panel_ must stay declared before it.
  // An unreadable value throws here, before any judge runs.
  explicit PanelReading(const BacklightPanel& panel) : panel_(panel), value_(Look()) {}
  int64_t Value() override { return value_; }
  int64_t LookAgain() override { return Look(); }

 private:
  int64_t Look() const {
    std::string why;
    const std::optional<uint32_t> raw = ReadRawBrightness(panel_, &why);
    if (!raw) throw Unreadable{std::move(why)};
    return PercentFromRaw(*raw, panel_.maxBrightness);
  }

  // Only a reference: the reading must not outlive the screen's panel, which holds while it is a
  // local of Read.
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
  // The error_code overload does not throw on a file system error; it yields false, so the panel
  // then counts as gone.
  return std::filesystem::exists(panel_.dir, error);
}

bool BacklightPanelScreen::Write(int32_t value) {
  if (!Listed()) return false;
  // Checked before the conversion, so RawFromPercent only sees values within the range.
  if (value < kPercentMin || value > kPercentMax) {
    log_.Write(kLinePrefix, panel_.name, ": not set to ", value, " percent, which lies outside ",
               kPercentMin, "..", kPercentMax);
    return false;
  }
  try {
    WriteRawBrightness(panel_, RawFromPercent(value, panel_.maxBrightness), *login1_, writePath_);
  } catch (const BacklightWriteError& error) {
    log_.Write(kLinePrefix, panel_.name, ": ", error.what());
    return false;
  }
  return true;
}

bool BacklightPanelScreen::Read(const Judge& judge) {
  if (!Listed()) return false;
  try {
    PanelReading reading(panel_);
    // LookAgain may throw from inside the judge; that unwinds to the catch below, and the judge's
    // verdict is lost. A false result therefore means either a failed read or the judge's own no.
    return judge(reading);
  } catch (const Unreadable& unreadable) {
    log_.Write(kLinePrefix, panel_.name, ": could not read its brightness: ", unreadable.why);
    return false;
  }
}

}  // namespace dimwell::linux_platform
