// What the mouse hook's thread knows of the program: the few values its procedure needs to answer
// an event at once, without waiting for the GUI thread, which may be stuck in a slow call to a
// screen's service or DDC/CI for longer than the system waits for a hook. The GUI thread keeps
// them current; the hook's thread reads them and leaves its signs of life. The lock is held only
// to copy these values, never across a call into anything else, so neither thread ever waits for
// the other's work.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>

#include "core/spin_lock.h"
#include "platform/mouse_hook.h"
#include "platform/notification_area.h"

namespace dimwell {

// True when `at` lies in `icon`; every edge of the rectangle counts as inside. No rectangle (the
// shell cannot locate the icon) counts as off.
bool OnIcon(platform::ScreenPoint at, const std::optional<platform::ScreenRect>& icon);

class HookView {
 public:
  // What the procedure makes of an event.
  enum class Verdict {
    Pass,                  // not the program's: it goes on to the windows
    PassAndReportLeft,     // the pointer is off the icon: passed, and the GUI thread is told
    SwallowAndReportWheel  // a wheel turn over the icon: swallowed, the GUI thread steps
  };

  // GUI thread. A new hook, numbered `generation` (never 0), is being installed: it has heard
  // nothing and reported nothing yet.
  void Installed(uint64_t generation);
  // GUI thread. The current hook is gone; no hook is current until the next Installed.
  void Removed();
  // GUI thread. The icon's rectangle as the shell gives it now.
  void SetIcon(const std::optional<platform::ScreenRect>& icon);
  // How many events the current hook has heard: its signs of life. A count, not a time, because
  // the GUI thread may take the shell's report of a movement long after the hook heard it; the GUI
  // thread notes when it saw the count move, on its own clock.
  uint64_t EventsHeard() const;

  // Hook thread. The procedure of hook `generation` heard `event`, with the pointer at
  // `cursor`. A hook that is not the current one any more passes everything and tells nothing:
  // the GUI thread has replaced or removed it. The pointer leaving is reported once per hook, as
  // the GUI thread removes the hook on the first report; until then every further event off the
  // icon just passes.
  Verdict Decide(uint64_t generation, const platform::MouseEvent& event,
                 platform::ScreenPoint cursor);

 private:
  mutable SpinLock lock_;
  uint64_t generation_ = 0;
  std::optional<platform::ScreenRect> icon_;
  uint64_t eventsHeard_ = 0;
  bool leftReported_ = false;
};

}  // namespace dimwell
