// Seam of the system-wide mouse hook: every mouse event of the desktop, heard before any window.
//
// Contract:
//  - Install, Remove and LastError are called on the GUI thread, and return once done.
//  - Install answers a non-zero handle, or 0 on failure. While installed, the procedure is called
//    for every mouse event of the desktop on the hook's own thread, never the GUI thread, one event
//    at a time, whatever the GUI thread is busy with, until Remove. It may be called before Install
//    has returned, and not after Remove has returned. It must answer at once, from what it knows
//    without asking the GUI thread: it may read values the GUI thread shares under a lock held
//    only to copy them, and hand work over with EventLoop::PostFromAnyThread, and nothing else of
//    the program. It must not throw.
//  - An event is a movement to a point, a turn of the wheel by a number of notches at a point, or
//    something else (buttons and the like). Notches are signed, positive when the wheel turned
//    away from the user; a turn by less than a notch counts as one notch in its direction, and a
//    turn of 0 notches may arrive as well.
//  - The procedure answers Swallow, and the event reaches no window, or Pass, and the event goes
//    on as if there were no hook.
//  - The system may drop a hook without notice: Windows removes a low-level hook whose procedure
//    did not answer within its LowLevelHooksTimeout (a procedure that waited for something, or a
//    system too loaded to run the hook's thread in time). The procedure is then never called again
//    and a later Remove fails.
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
