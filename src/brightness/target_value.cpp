#include "brightness/target_value.h"

#include <algorithm>

#include "brightness/brightness_control.h"
#include "brightness/range_percent.h"

namespace dimwell {

std::optional<DeviceRecord> TargetValue::DeviceToChange(bool proposal) {
  const AppState& state = ctx_.state;
  if ((!state.IsRunning() && proposal) || !state.store) {
    indicator_.ShowNoValue();
    return std::nullopt;
  }
  if (!state.HasDevices() || state.activeKey.empty()) return std::nullopt;
  std::optional<DeviceRecord> active = UsableActiveDevice(state);
  if (!active) indicator_.ShowNoValue();
  return active;
}

void TargetValue::ProposeTarget(int value) {
  if (const std::optional<DeviceRecord> active = DeviceToChange(true)) {
    ProposeTarget(*active, active->Range(), value);
  }
}

void TargetValue::ProposeTarget(const DeviceRecord& active, const ValueRange& range, int value) {
  value = std::max(std::min(value, range.max), range.min);
  // The reference is the current target, so a step always reaches the neighbouring level in its
  // own direction however far apart the levels are.
  value = SnapToLevel(active, range, value, ctx_.state.activeTarget);
  if (value != ctx_.state.activeTarget) Take(value, range);
}

void TargetValue::AdoptReading(int value) {
  if (const std::optional<DeviceRecord> active = DeviceToChange(false)) {
    Take(value, active->Range());
  }
}

void TargetValue::Take(int value, const ValueRange& range) {
  AppState& state = ctx_.state;
  state.activeTarget = value;
  // Before the drawing, which may fail: the new target must reach the screen all the same.
  if (onChange_) onChange_();
  // The user reads every screen's brightness in percent of its range, as the step counts it.
  const int shown = ShownPercent(value, range.min, range.max);
  indicator_.ShowValue(shown, shown == 100 ? state.heightForThreeDigits : state.heightForTwoDigits);
}

}  // namespace dimwell
