#include "brightness/target_value.h"

#include <algorithm>
#include <optional>

#include "brightness/brightness_control.h"

namespace dimwell {

void TargetValue::Change(int value, bool proposal) {
  AppState& state = ctx_.state;
  if ((!state.IsRunning() && proposal) || !state.Store) {
    indicator_.ShowNoValue();
    return;
  }
  if (!state.HasDevices() || state.ActMon.empty()) return;
  const std::optional<DeviceRecord> active = UsableActiveDevice(state);
  if (!active) {
    indicator_.ShowNoValue();
    return;
  }
  if (proposal) {
    value = std::max(std::min(value, active->Max()), active->Min());
    // The reference is the current target, so a step always reaches the neighbouring level in its
    // own direction however far apart the levels are.
    value = SnapToLevel(*active, value, state.CurValue);
    if (value == state.CurValue) return;
  }
  state.CurValue = value;
  indicator_.ShowValue(state.CurValue,
                       state.CurValue == 100 ? state.HeightFor100 : state.HeightForTwoDigits);
}

}  // namespace dimwell
