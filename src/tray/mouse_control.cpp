/*
 * Turns wheel turns and clicks on the icon into proposed brightness targets. A wheel turn goes
 * through WheelTarget, which steps in percent of the active device's range, and on to
 * ProposeTarget. A left click goes through ToggleDimming, which keeps the value to come back to in
 * the shared state. Both act only when ControlledDevice yields a device.
 */
#include "tray/mouse_control.h"

#include <algorithm>

#include "core/utils.h"

namespace dimwell {
int StepPercent(int percent, int notches, int step) {
  // With step 5, 42 becomes 37 and rounds up to 40; upwards it becomes 47 and rounds down to 45.
  if (notches < 0) return RoundUpToMultiple(int64_t{percent} - step, step);
  if (notches > 0) return RoundDownToMultiple(int64_t{percent} + step, step);
  return percent;
}

int WheelTarget(int current, int notches, int step, int32_t min, int32_t max) {
  if (notches == 0 || max < min) return current;
  const int percent = StepPercent(PercentOfRange(current, min, max), notches, step);
  int64_t target = ValueOfPercent(percent, min, max);
  // A step of less than one unit of a narrow range would leave the screen where it is.
  if (notches > 0) target = std::max(target, int64_t{current} + 1);
  if (notches < 0) target = std::min(target, int64_t{current} - 1);
  // At an end of the range the forced unit overshoots and is cut back: at a maximum of 100, 101
  // becomes 100.
  return static_cast<int>(std::clamp<int64_t>(target, min, max));
}

std::optional<DeviceRecord> MouseControl::ControlledDevice() const {
  if (!ctx_.state.IsRunning()) return std::nullopt;
  return UsableActiveDevice(ctx_.state);
}

void MouseControl::OnWheelOverIcon(int notches) {
  const std::optional<DeviceRecord> active = ControlledDevice();
  if (!active) return;
  // Only the sign matters from here on, as StepPercent ignores the size of the turn.
  if (invertWheel_ && invertWheel_()) notches = -notches;
  if (notches == 0) return;
  const ValueRange range = active->Range();
  target_.ProposeTarget(
      *active, range, WheelTarget(ctx_.state.activeTarget, notches, step_(), range.min, range.max));
}

void MouseControl::ToggleDimming(const DeviceRecord& active) {
  AppState& state = ctx_.state;
  const ValueRange range = active.Range();
  if (state.activeTarget != range.min) {
    // Saved only above or off the minimum, so the click that restores still finds the earlier
    // value.
    state.valueBeforeDim = state.activeTarget;
    target_.ProposeTarget(active, range, range.min);
  } else if (state.valueBeforeDim > range.min) {
    // The saved value is one for the whole program: it may come from another device, and
    // ProposeTarget limits it to this device's range.
    target_.ProposeTarget(active, range, state.valueBeforeDim);
  }
}

void MouseControl::OnIconClicked(platform::MouseButton button, platform::ScreenPoint at) {
  const AppState& state = ctx_.state;
  if (!state.IsRunning() || !state.store) return;
  switch (button) {
    case platform::MouseButton::Right:
      openMenu_(at);
      break;
    case platform::MouseButton::Left:
      if (const std::optional<DeviceRecord> active = ControlledDevice()) ToggleDimming(*active);
      break;
    case platform::MouseButton::Middle:
      break;
  }
}

}  // namespace dimwell
