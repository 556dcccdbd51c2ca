#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <vector>

#include "brightness/brightness_control.h"

namespace dimwell {

namespace {

// AppliedValue after a failed propagation: it matches no target, so the next call propagates
// again.
constexpr int kNothingApplied = -1;

// Limited by "max" first and by "min" second, so that "min" wins should the two ever cross.
int LimitToRange(const DeviceRecord& record, int value) {
  return std::max(std::min(value, record.Max()), record.Min());
}

// The supported levels a display may be sent, ascending: a listed level outside its range is
// never one of them.
std::vector<int32_t> LevelsInRange(const DeviceRecord& record) {
  std::vector<int32_t> levels = record.SupportedLevels();
  const int32_t minimum = record.Min();
  const int32_t maximum = record.Max();
  std::erase_if(levels, [&](int32_t level) { return level < minimum || level > maximum; });
  return levels;
}

bool Send(BrightnessControl& control, const std::string& n, const DeviceRecord& record, int value) {
  return record.Internal() ? control.SetMonitorBrightnessInternal(n, value)
                           : control.SetMonitorBrightnessExternal(n, value);
}

}  // namespace

bool BrightnessControl::FollowActiveDevice(int value) {
  AppState& state = ctx_.state;
  TAssoc& devices = state.Devices();
  for (const Variant& key : devices.Keys()) {
    const std::string n = key.ToString();
    const DeviceRecord record(devices[key]);
    if (n == state.ActMon || !record.Active()) continue;
    const int target = SnapToLevel(record, LimitToRange(record, value), record.Brightness());
    // A follower that already holds its target gets no command but is still read back: its own
    // buttons may have changed it.
    const bool holds = record.Brightness() == target && !MustSend(n);
    reportOnly_.erase(n);
    const bool confirmed = (holds || Send(*this, n, record, target)) && UpdateBrightness(n, target);
    CountAttempt(record, n, confirmed, !holds);
    if (!confirmed) {
      state.AppliedValue = kNothingApplied;
      return false;
    }
    state.AppliedValue = value;
  }
  return true;
}

void BrightnessControl::CountAttempt(DeviceRecord record, const std::string& n, bool confirmed,
                                     bool sent) const {
  // A confirmed attempt clears the count; the brightness loop disables a device whose failures
  // pile up.
  if (confirmed) {
    record.SetErrors(0);
  } else if (sent || !reportOnly_.contains(n)) {
    record.SetErrors(record.Errors() + 1);
  }
}

bool BrightnessControl::SetBrightness(int brightness) {
  AppState& state = ctx_.state;
  // Without an active device there is nothing to send, and no record to count a failure in.
  const std::optional<DeviceRecord> active = ActiveDevice(state);
  if (!active) return false;

  bool confirmed = active->Active();
  reportOnly_.erase(state.ActMon);
  // Retry by state: until set-and-verify confirms the value, the recorded brightness differs and
  // the value goes out again.
  const bool send = confirmed && brightness >= 0 &&
                    (active->Brightness() != brightness || MustSend(state.ActMon));
  if (send) {
    confirmed = Send(*this, state.ActMon, *active, brightness) &&
                UpdateBrightness(state.ActMon, brightness);
  }
  CountAttempt(*active, state.ActMon, confirmed, send);

  if (confirmed && brightness == kReadBrightness) {
    // A failed read is no failed attempt: it neither counts nor propagates.
    if (!UpdateBrightness(state.ActMon, kReadBrightness)) return false;
    brightness = active->Brightness();
  }

  const bool propagate =
      confirmed && brightness != state.AppliedValue && state.ActiveCount > 0 && syncOption_();
  return propagate ? FollowActiveDevice(brightness) : confirmed;
}

int SnapToLevel(const DeviceRecord& record, int value, int reference) {
  if (!record.Internal()) return value;
  const std::vector<int32_t> levels = LevelsInRange(record);
  // Without a level inside its range a device has nothing to snap to.
  if (levels.empty()) return value;
  const auto above = std::ranges::lower_bound(levels, value);
  if (above != levels.end() && *above == value) return value;
  // Below the reference the value goes to the next lower level, otherwise to the next higher one;
  // beyond the last level in that direction the nearest level on the other side is the only
  // supported value left.
  if (value < reference) return above == levels.begin() ? levels.front() : *std::prev(above);
  return above == levels.end() ? levels.back() : *above;
}

}  // namespace dimwell
