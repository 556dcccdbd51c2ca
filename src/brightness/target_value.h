// The brightness target: the one place where activeTarget changes while the program runs. Proposals
// from the mouse are limited to the active device's range and snapped to its levels; values read
// from a device are taken as they are. The tray number, in percent of the range, follows at once;
// the brightness loop sends the new target on its next tick.
#pragma once

#include <functional>
#include <optional>
#include <utility>

#include "brightness/value_indicator.h"
#include "core/context.h"
#include "devices/device_record.h"

namespace dimwell {

class TargetValue {
 public:
  // `onChange` hears of every new target: the brightness loop, which sleeps while nothing is to do.
  TargetValue(const Context& ctx, ValueIndicator& indicator, std::function<void()> onChange = {})
      : ctx_(ctx), indicator_(indicator), onChange_(std::move(onChange)) {}

  // A user's proposal: limited to the active device's range and snapped to its levels. Before
  // start-up has ended it only shows that there is no value yet.
  void ProposeTarget(int value);
  // As above, from a caller that has just found `active`, the active device, usable while the
  // program runs, and read its `range`: the wheel proposes on every notch and spares the second
  // look-up.
  void ProposeTarget(const DeviceRecord& active, const ValueRange& range, int value);
  // A value read from the active device, taken as it is.
  void AdoptReading(int value);

 private:
  // The usable active device a change applies to; without one, nothing changes and the tray
  // shows no value where there is none to show.
  std::optional<DeviceRecord> DeviceToChange(bool proposal);
  // Makes `value` the target and shows it in percent of `range`.
  void Take(int value, const ValueRange& range);

  const Context& ctx_;
  ValueIndicator& indicator_;
  std::function<void()> onChange_;
};

}  // namespace dimwell
