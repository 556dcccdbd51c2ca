// Seam of the notices that the screens may have changed: a display plugged in or out, a laptop
// docked or undocked, a monitor switched off and on, the machine back from sleep, the session
// unlocked. The program then looks for its screens again.
//
// Contract:
//  - SetOnNotice is called on the loop's thread. From then on `notice` runs on the loop's thread,
//    and only there, for every notice the platform hears, until SetOnNotice is called again; an
//    empty function stops the notices.
//  - A notice tells nothing of what changed, and is often one of a burst (a dock brings several
//    connectors, a resume the panels and then the monitors): the program waits for a quiet moment
//    before it looks, so the platform passes on every notice as it comes and coalesces nothing.
//  - A source of notices the system lacks (no udev, no logind) is left out without an error: the
//    program still finds its screens at start-up and after a failed device call.
#pragma once

#include <functional>

namespace dimwell::platform {

class ScreenChanges {
 public:
  virtual ~ScreenChanges() = default;
  virtual void SetOnNotice(std::function<void()> notice) = 0;
};

}  // namespace dimwell::platform
