// Seam of the system-wide mouse hook: every mouse event of the desktop, heard before any window.
//
// Contract:
//  - Install answers a non-zero handle, or 0 on failure. While installed, the procedure is called
//    on the installing (GUI) thread for every mouse event of the desktop, whenever that thread
//    takes messages, until Remove.
//  - An event is a movement to a point, a turn of the wheel by a number of notches at a point, or
//    something else (buttons and the like). Notches are signed, positive when the wheel turned
//    away from the user; a turn by less than a notch counts as one notch in its direction, and a
//    turn of 0 notches may arrive as well.
//  - The procedure answers Swallow, and the event reaches no window, or Pass, and the event goes
//    on as if there were no hook.
//  - The system may drop a hook without notice: Windows removes a low-level hook whose procedure
//    did not answer within its LowLevelHooksTimeout, which happens while the GUI thread waits in a
//    slow call to a screen's service or DDC/CI. The procedure is then never called again and a
//    later Remove fails.
//  - Remove answers false when the system refused to remove the hook, typically because it had
//    dropped it already; LastError then gives the system's error code. Either way the handle is
//    spent: the system has removed the hook or will, so the caller forgets it and installs a new
//    hook when it needs one.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/notification_area.h"

namespace dimwell::platform {

struct MouseEvent {
  enum class Kind { Move, Wheel, Other };
  Kind kind = Kind::Other;
  ScreenPoint at;
  // Wheel only: signed, positive away from the user.
  int notches = 0;
};

enum class HookAnswer { Swallow, Pass };

using HookHandle = uintptr_t;
using MouseHookProcedure = std::function<HookAnswer(const MouseEvent& event)>;

class MouseHook {
 public:
  virtual ~MouseHook() = default;
  virtual HookHandle Install(MouseHookProcedure procedure) = 0;
  virtual bool Remove(HookHandle hook) = 0;
  // The error code of the last Remove that failed.
  virtual uint32_t LastError() = 0;
};

}  // namespace dimwell::platform
