#include <algorithm>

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
  const TAssoc& levels = record["level"];
  if (levels.IsSet(value)) return value;

  // Below the reference the search runs down to "min", otherwise up to "max"; without a level on
  // the way it ends one step beyond the bound.
  const bool down = value < reference;
  const int step = down ? -1 : 1;
  const int bound = (down ? record["min"] : record["max"]).Val().ToInt();
  for (int candidate = value; down ? candidate >= bound : candidate <= bound; candidate += step) {
    if (levels.IsSet(candidate)) return candidate;
  }
  return bound + step;
}

}  // namespace dimwell
