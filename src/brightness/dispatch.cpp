#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "brightness/brightness_control.h"

namespace dimwell {

namespace {

// AppliedValue after a failed propagation: it matches no target, so the next call propagates
// again.
constexpr int kNothingApplied = -1;

int RecordedBrightness(TAssoc& record) {
  return record["brightness"].Val().ToInt();
}

// A confirmed attempt clears the count; the brightness loop disables a device whose failures pile
// up.
void CountAttempt(TAssoc& record, bool confirmed) {
  record["errors"] = confirmed ? 0 : record["errors"].Val().ToInt() + 1;
}

// Limited by "max" first and by "min" second, so that "min" wins should the two ever cross.
int LimitToRange(TAssoc& record, int value) {
  return std::max(std::min(value, record["max"].Val().ToInt()), record["min"].Val().ToInt());
}

// The supported levels a display may be sent, ascending: a listed level outside its range is
// never one of them.
std::vector<int32_t> LevelsInRange(TAssoc& record) {
  const int32_t lowest = record["min"].Val().ToInt();
  const int32_t highest = record["max"].Val().ToInt();
  std::vector<int32_t> levels;
  for (const Variant& key : record["level"].iAscKeys()) {
    const int32_t level = key.ToInt();
    if (level >= lowest && level <= highest) levels.push_back(level);
  }
  return levels;
}

bool Send(BrightnessControl& control, const std::string& n, TAssoc& record, int value) {
  return record["internal"].Val().ToBool() ? control.SetMonitorBrightnessInternal(n, value)
                                           : control.SetMonitorBrightnessExternal(n, value);
}

// Brings every other active device to `value`, limited and snapped per device; stops at the first
// device that does not confirm.
bool FollowActiveDevice(BrightnessControl& control, AppState& state, int value) {
  TAssoc& devices = state.Devices();
  for (const Variant& key : devices.Keys()) {
    const std::string n = key.ToString();
    TAssoc& record = devices[key];
    if (n == state.ActMon || !record["active"].Val().ToBool()) continue;
    const int target = SnapToLevel(record, LimitToRange(record, value), RecordedBrightness(record));
    // A follower that already holds its target gets no command but is still read back: its own
    // buttons may have changed it.
    const bool confirmed =
        (RecordedBrightness(record) == target || Send(control, n, record, target)) &&
        control.UpdateBrightness(n, target);
    CountAttempt(record, confirmed);
    if (!confirmed) {
      state.AppliedValue = kNothingApplied;
      return false;
    }
    state.AppliedValue = value;
  }
  return true;
}

}  // namespace

bool BrightnessControl::SetBrightness(int brightness) {
  AppState& state = ctx_.state;
  TAssoc& active = state.Devices()[state.ActMon];

  bool confirmed = active["active"].Val().ToBool();
  // Retry by state: until set-and-verify confirms the value, the recorded brightness differs and
  // the value goes out again.
  if (confirmed && brightness >= 0 && RecordedBrightness(active) != brightness) {
    confirmed =
        Send(*this, state.ActMon, active, brightness) && UpdateBrightness(state.ActMon, brightness);
  }
  CountAttempt(active, confirmed);

  if (confirmed && brightness == kReadBrightness) {
    // A failed read is no failed attempt: it neither counts nor propagates.
    if (!UpdateBrightness(state.ActMon, kReadBrightness)) return false;
    brightness = RecordedBrightness(active);
  }

  const bool propagate = confirmed && brightness != state.AppliedValue && state.ActiveCount > 0 &&
                         syncOption_.Checked();
  return propagate ? FollowActiveDevice(*this, state, brightness) : confirmed;
}

int SnapToLevel(TAssoc& record, int value, int reference) {
  if (!record["internal"].Val().ToBool() || !record.IsSet("level")) return value;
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
