// Mouse control over the tray icon: a wheel turn steps the brightness by Step percent of the
// active screen's range; a left click dims to the minimum and back; a right click opens the tray
// menu. How the wheel turns reach OnWheelOverIcon is the tray's matter (HookWheelSource on
// Windows, the tray host's scroll on Linux).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "brightness/range_percent.h"
#include "brightness/target_value.h"
#include "core/context.h"
#include "core/option_getter.h"
#include "devices/device_record.h"
#include "platform/notification_area.h"

namespace dimwell {

// One wheel step in percent: away from the user (notches > 0) up to the next multiple of `step`,
// towards the user down to the previous one; 0 notches leave `percent` alone. Not limited.
int StepPercent(int percent, int notches, int step);
// The value a wheel turn proposes for a screen at `current` in min..max: StepPercent of its
// percent, back in the screen's units, limited to min..max, and at least one unit from `current`
// in the turn's direction where the range leaves room, so that a narrow range still moves.
int WheelTarget(int current, int notches, int step, int32_t min, int32_t max);

class MouseControl {
 public:
  using OpenMenu = std::function<void(platform::ScreenPoint at)>;

  // `invertWheel` tells whether the user wants the wheel the other way round, `step` the change per
  // notch the user has chosen, in percent of the screen's range.
  MouseControl(const Context& ctx, TargetValue& target, OpenMenu openMenu, OptionGetter invertWheel,
               std::function<int()> step)
      : ctx_(ctx),
        target_(target),
        openMenu_(std::move(openMenu)),
        invertWheel_(std::move(invertWheel)),
        step_(std::move(step)) {}

  // The active device while the mouse may act on it: running, and the device usable.
  std::optional<DeviceRecord> ControlledDevice() const;
  // One step per wheel event over the icon, whatever its number of notches (positive away from
  // the user).
  void OnWheelOverIcon(int notches);
  void OnIconClicked(platform::MouseButton button, platform::ScreenPoint at);

 private:
  void ToggleDimming(const DeviceRecord& active);

  const Context& ctx_;
  TargetValue& target_;
  OpenMenu openMenu_;
  OptionGetter invertWheel_;
  std::function<int()> step_;
};

}  // namespace dimwell
