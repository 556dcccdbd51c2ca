#include "brightness/target_value.h"

#include <algorithm>
#include <optional>

#include "brightness/brightness_control.h"

namespace dimwell {

void TargetValue::ValueChange(int i, bool init) {
  AppState& state = ctx_.state;
  if ((!state.IsRunning() && init) || !state.Store) {
    indicator_.ShowNoValue();
    return;
  }
  if (!state.HasDevices() || state.ActMon.empty()) return;
  const std::optional<DeviceRecord> active = UsableActiveDevice(state);
  if (!active) {
    indicator_.ShowNoValue();
    return;
  }
  if (init) {
    i = std::max(std::min(i, active->Max()), active->Min());
    // The reference is the current target, so a step always reaches the neighbouring level in its
    // own direction however far apart the levels are.
    i = SnapToLevel(*active, i, state.CurValue);
    if (i == state.CurValue) return;
  }
  state.CurValue = i;
  indicator_.ShowValue(state.CurValue,
                       state.CurValue == 100 ? state.HeightFor100 : state.HeightForTwoDigits);
}

}  // namespace dimwell
