// The brightness target: the one place where activeTarget changes while the program runs. Proposals
// from the mouse are limited to the active device's range and snapped to its levels; values read
// from a device are taken as they are. The tray number, in percent of the range, follows at once;
// the brightness loop sends the new target on its next tick.
#pragma once

#include "brightness/value_indicator.h"
#include "core/context.h"

namespace dimwell {

class TargetValue {
 public:
  TargetValue(const Context& ctx, ValueIndicator& indicator) : ctx_(ctx), indicator_(indicator) {}

  // A user's proposal: limited to the active device's range and snapped to its levels. Before
  // start-up has ended it only shows that there is no value yet.
  void ProposeTarget(int value) { Change(value, true); }
  // A value read from the active device, taken as it is.
  void AdoptReading(int value) { Change(value, false); }

 private:
  void Change(int value, bool proposal);

  const Context& ctx_;
  ValueIndicator& indicator_;
};

}  // namespace dimwell
