#include "brightness/brightness_control.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <vector>

#include "devices/device_table.h"

namespace dimwell {

namespace {

// syncedValue after a failed propagation: it matches no target, so the next call propagates
// again.
constexpr int kNothingApplied = -1;

// Limited by "max" first and by "min" second, so that "min" wins should the two ever cross.
int LimitToRange(const DeviceRecord& record, int value) {
  return std::max(std::min(value, record.Max()), record.Min());
}

// The supported levels a screen may be sent, ascending: a listed level outside its range is
// never one of them.
std::vector<int32_t> LevelsInRange(const DeviceRecord& record, const ValueRange& range) {
  std::vector<int32_t> levels = record.SupportedLevels();
  std::erase_if(levels, [&](int32_t level) { return level < range.min || level > range.max; });
  return levels;
}

// Read mode adopts the reported value, which lies within the device's range by now; verify mode
// accepts only the expected one.
bool Reconcile(int& value, int64_t reported) {
  if (value == kReadBrightness) {
    value = static_cast<int>(reported);
    return true;
  }
  return reported == value;
}

}  // namespace

Screen* BrightnessControl::ScreenOf(const std::string& key) const {
  const auto found = screens_.find(key);
  return found == screens_.end() ? nullptr : found->second.get();
}

bool BrightnessControl::Send(const std::string& key, int value) {
  Screen* screen = ScreenOf(key);
  return screen && screen->Write(value);
}

bool BrightnessControl::UpdateBrightness(const std::string& key, int brightness) {
  DeviceRecord record = Device(key);
  int value = brightness;
  reportOnly_.erase(key);
  bool reportOutside = false;
  Screen* screen = ScreenOf(key);
  const bool confirmed = screen && screen->Read([&](BrightnessReading& reading) {
    const int64_t reported = reading.Value();
    // A reported value outside the device's range is no brightness it can hold: it neither
    // confirms a value nor is adopted, and is noted (logged once per value) instead of compared.
    reportOutside = !WithinRange(record, reported);
    NoteReport(key, record, reportOutside ? std::optional<int64_t>(reported) : std::nullopt);
    if (reportOutside) return false;
    if (Reconcile(value, reported)) return true;
    ctx_.log.Write("] Device #", record.Number(), " brightness check failed: check ", value,
                   " get ", reading.LookAgain());
    return false;
  });
  if (confirmed) record.SetBrightness(value);
  if (reportOutside) reportOnly_.insert(key);
  return confirmed;
}

void BrightnessControl::NoteReport(const std::string& key, const DeviceRecord& record,
                                   std::optional<int64_t> outside) {
  if (!outside) {
    outOfRange_.erase(key);
    return;
  }
  const auto [known, added] = outOfRange_.try_emplace(key, *outside);
  if (!added && known->second == *outside) return;  // logged already
  known->second = *outside;
  LogOutOfRange(ctx_.log, record, *outside);
}

bool BrightnessControl::FollowActiveDevice(int value) {
  AppState& state = ctx_.state;
  Assoc& devices = state.Devices();
  for (const Variant& entry : devices.Keys()) {
    const std::string key = entry.ToString();
    const DeviceRecord record(devices[entry]);
    if (key == state.activeKey || !record.Active()) continue;
    const int target = SnapToLevel(record, LimitToRange(record, value), record.Brightness());
    // A follower that already holds its target gets no command but is still read back: its own
    // buttons may have changed it.
    const bool holds = record.Brightness() == target && !MustSend(key);
    reportOnly_.erase(key);
    const bool confirmed = (holds || Send(key, target)) && UpdateBrightness(key, target);
    CountAttempt(record, key, confirmed, !holds);
    if (!confirmed) {
      state.syncedValue = kNothingApplied;
      return false;
    }
    state.syncedValue = value;
  }
  return true;
}

void BrightnessControl::CountAttempt(DeviceRecord record, const std::string& key, bool confirmed,
                                     bool sent) const {
  // A confirmed attempt clears the count; the brightness loop disables a device whose failures
  // pile up.
  if (confirmed) {
    record.SetErrors(0);
  } else if (sent || !reportOnly_.contains(key)) {
    record.SetErrors(record.Errors() + 1);
  }
}

bool BrightnessControl::SetBrightness(int brightness) {
  // Without an active device there is nothing to send, and no record to count a failure in.
  const std::optional<DeviceRecord> active = ActiveDevice(ctx_.state);
  return active && SetBrightness(*active, brightness);
}

bool BrightnessControl::SetBrightness(DeviceRecord active, int brightness) {
  AppState& state = ctx_.state;
  bool confirmed = active.Active();
  reportOnly_.erase(state.activeKey);
  // Retry by state: until set-and-verify confirms the value, the recorded brightness differs and
  // the value goes out again.
  const bool send = confirmed && brightness >= 0 &&
                    (active.Brightness() != brightness || MustSend(state.activeKey));
  if (send) {
    confirmed = Send(state.activeKey, brightness) && UpdateBrightness(state.activeKey, brightness);
  }
  CountAttempt(active, state.activeKey, confirmed, send);

  if (confirmed && brightness == kReadBrightness) {
    // A failed read is no failed attempt: it neither counts nor propagates.
    if (!UpdateBrightness(state.activeKey, kReadBrightness)) return false;
    brightness = active.Brightness();
  }

  const bool propagate =
      confirmed && brightness != state.syncedValue && state.followerCount > 0 && syncOption_();
  return propagate ? FollowActiveDevice(brightness) : confirmed;
}

int SnapToLevel(const DeviceRecord& record, int value, int reference) {
  return SnapToLevel(record, record.Range(), value, reference);
}

int SnapToLevel(const DeviceRecord& record, const ValueRange& range, int value, int reference) {
  const std::vector<int32_t> levels = LevelsInRange(record, range);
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
