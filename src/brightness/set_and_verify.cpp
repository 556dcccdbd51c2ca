#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "brightness/brightness_control.h"
#include "brightness/wmi_display_operation.h"
#include "devices/device_table.h"
#include "devices/wmi_access.h"

namespace dimwell {

namespace {

constexpr std::string_view kCurrentBrightness = "CurrentBrightness";

// Read mode adopts the reported value, which lies within the device's range by now; verify mode
// accepts only the expected one.
bool Reconcile(int& value, int64_t reported) {
  if (value == kReadBrightness) {
    value = static_cast<int>(reported);
    return true;
  }
  return reported == value;
}

template <typename Reported>
void LogCheckFailed(ServiceLog& log, const DeviceRecord& record, int expected, Reported reported) {
  log.Write("] Device #", record.Number(), " brightness check failed: check ", expected, " get ",
            reported);
}

// A reported value outside the device's range is no brightness it can hold: it neither confirms
// a value nor is adopted, and is noted (logged once per value) instead of compared.
using ReportNote = std::function<void(std::optional<int64_t>)>;

bool Acceptable(const ReportNote& note, const DeviceRecord& record, int64_t reported) {
  const bool within = WithinRange(record, reported);
  note(within ? std::nullopt : std::optional<int64_t>(reported));
  return within;
}

bool ConfirmDisplay(const Context& ctx, const ReportNote& note, const std::string& n,
                    const DeviceRecord& record, int& value) {
  return WithWmiDisplay(ctx, kQueryBrightness, n, [&](platform::WmiObject& display) {
    const int64_t reported = display.Get(kCurrentBrightness).ToInt64();
    if (!Acceptable(note, record, reported)) return false;
    if (Reconcile(value, reported)) return true;
    // Read again for the line: a panel that is still fading reports its newest value.
    LogCheckFailed(ctx.log, record, value, display.Get(kCurrentBrightness).ToInt64());
    return false;
  });
}

bool ConfirmMonitor(const Context& ctx, const ReportNote& note, const DeviceRecord& record,
                    int& value) {
  platform::MonitorConfig& monitors = ctx.platform.monitors;
  uint32_t minimum = 0;
  uint32_t current = 0;
  uint32_t maximum = 0;
  if (!monitors.ReadBrightness(record.MonId(), minimum, current, maximum)) {
    const uint32_t error = monitors.LastError();
    ctx.log.Write("] ERROR!  Could not read brightness from device #", record.Number(), ": ",
                  ctx.log.SystemErrorText(error));
    return false;
  }
  if (!Acceptable(note, record, current)) return false;
  if (Reconcile(value, current)) return true;
  LogCheckFailed(ctx.log, record, value, current);
  return false;
}

}  // namespace

bool BrightnessControl::UpdateBrightness(const std::string& n, int brightness) {
  DeviceRecord record = Device(n);
  int value = brightness;
  reportOnly_.erase(n);
  bool reportOutside = false;
  const ReportNote note = [&](std::optional<int64_t> outside) {
    reportOutside = outside.has_value();
    NoteReport(n, record, outside);
  };
  const bool confirmed = record.Internal() ? ConfirmDisplay(ctx_, note, n, record, value)
                                           : ConfirmMonitor(ctx_, note, record, value);
  if (confirmed) record.SetBrightness(value);
  if (reportOutside) reportOnly_.insert(n);
  return confirmed;
}

void BrightnessControl::NoteReport(const std::string& n, const DeviceRecord& record,
                                   std::optional<int64_t> outside) {
  if (!outside) {
    outOfRange_.erase(n);
    return;
  }
  const auto [known, added] = outOfRange_.try_emplace(n, *outside);
  if (!added && known->second == *outside) return;  // logged already
  known->second = *outside;
  LogOutOfRange(ctx_.log, record, *outside);
}

}  // namespace dimwell
