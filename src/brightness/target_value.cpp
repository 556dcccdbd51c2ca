#include "brightness/target_value.h"

#include <algorithm>
#include <optional>

#include "brightness/brightness_control.h"
#include "brightness/range_percent.h"

namespace dimwell {

void TargetValue::Change(int value, bool proposal) {
  AppState& state = ctx_.state;
  if ((!state.IsRunning() && proposal) || !state.store) {
    indicator_.ShowNoValue();
    return;
  }
  if (!state.HasDevices() || state.activeKey.empty()) return;
  const std::optional<DeviceRecord> active = UsableActiveDevice(state);
  if (!active) {
    indicator_.ShowNoValue();
    return;
  }
  if (proposal) {
    value = std::max(std::min(value, active->Max()), active->Min());
    // The reference is the current target, so a step always reaches the neighbouring level in its
    // own direction however far apart the levels are.
    value = SnapToLevel(*active, value, state.activeTarget);
    if (value == state.activeTarget) return;
  }
  state.activeTarget = value;
  // The user reads every screen's brightness in percent of its range, as the step counts it.
  const int shown = ShownPercent(value, active->Min(), active->Max());
  indicator_.ShowValue(shown, shown == 100 ? state.heightForThreeDigits : state.heightForTwoDigits);
}

}  // namespace dimwell
