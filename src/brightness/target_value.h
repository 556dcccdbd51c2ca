// The brightness target: the one place where CurValue changes while the program runs. Proposals
// from the mouse are limited to the active device's range and snapped to its levels; values read
// from a device are taken as they are. The tray number follows at once; the brightness loop
// sends the new target on its next tick.
#pragma once

#include "core/context.h"
#include "tray/text_tray_icon.h"

namespace dimwell {

class TargetValue {
 public:
  TargetValue(const Context& ctx, TTextTrayIcon& icon) : ctx_(ctx), icon_(icon) {}

  // `init` true: a user's proposal; false: a value read from the device.
  void ValueChange(int i, bool init);

 private:
  void ShowApplicationIcon();

  const Context& ctx_;
  TTextTrayIcon& icon_;
};

}  // namespace dimwell
