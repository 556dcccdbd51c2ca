/*
 * Hands brightness values to the wrapped indicator, as a percent where the active screen's range
 * is not 0..100.
 */
#include "tray/percent_indicator.h"

#include <algorithm>
#include <optional>

#include "devices/device_record.h"
#include "tray/mouse_control.h"

namespace dimwell {

void PercentIndicator::ShowValue(int value, int height) {
  const std::optional<DeviceRecord> active = UsableActiveDevice(ctx_.state);
  if (!active || (active->Min() == 0 && active->Max() == 100)) {
    shown_.ShowValue(value, height);
    return;
  }
  const int percent = std::clamp(PercentOfRange(value, active->Min(), active->Max()), 0, 100);
  // The digit count can change with the conversion: 128 of 0..255 has three digits, its percent
  // two.
  shown_.ShowValue(percent,
                   percent == 100 ? ctx_.state.HeightFor100 : ctx_.state.HeightForTwoDigits);
}

}  // namespace dimwell
