// The wheel over the tray icon where the shell does not report it (Windows): a low-level mouse
// hook that lives only while the pointer is over the icon, is installed anew when the system has
// dropped it, and turns the wheel turns it hears over the icon into the tray's wheel event.
//
// Two threads. The hook's procedure runs on the hook's own thread (platform/mouse_hook.h) and
// answers every event at once from a HookView, which the GUI thread keeps current: it swallows a
// wheel turn over the icon and posts the notches to the GUI thread, and it passes an event off the
// icon and posts that the pointer left. Everything else happens on the GUI thread: the wheel
// event, installing and removing the hook, and replacing a hook the system dropped.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

#include "core/context.h"
#include "platform/mouse_hook.h"
#include "platform/notification_area.h"
#include "tray/hook_view.h"

namespace dimwell {

// How long an installed hook may stay silent while the shell reports the pointer moving over the
// icon before the hook counts as dropped by the system. A live hook hears every movement a moment
// before the shell's report of it arrives: the report's way through the shell and the message
// queue, plus the tick count's granularity of up to 16 ms, take a few tens of milliseconds, and
// so do reports of movements made just before the hook was installed, still queued when it is. A
// GUI thread busy in a screen's service or DDC/CI delays only the report, as the hook answers on
// its own thread; the silence is measured from the report that last found the hook's count of
// events moved, so a stall of the GUI thread does not make a live hook look silent. Well above
// all of these, and short enough that a pointer moving over the icon gets the wheel back within a
// glance.
inline constexpr uint64_t kHookSilenceMs = 250;

class HookWheelSource {
 public:
  // The wheel event of the tray: signed notches, positive away from the user.
  using Wheel = std::function<void(int notches)>;

  // `wanted` tells whether the wheel has anything to act on; without, no hook is installed.
  // `wheel` hears every wheel turn over the icon, on the GUI thread; an error it throws is logged.
  // The turn has been swallowed by then: the hook answered it at once, without waiting for the GUI
  // thread.
  // `nextMoveEnters` makes the icon take the next movement over it as an entry, which reaches
  // OnPointerOverIcon. It runs when the hook finds the pointer off the icon, so that coming back
  // installs the hook again, and at every entry while a hook is installed, so that every movement
  // over the icon is checked against the hook's signs of life.
  HookWheelSource(const Context& ctx, platform::NotificationArea& area, platform::MouseHook& hook,
                  std::function<bool()> wanted, Wheel wheel, std::function<void()> nextMoveEnters)
      : ctx_(ctx),
        area_(area),
        hook_(hook),
        wanted_(std::move(wanted)),
        wheel_(std::move(wheel)),
        nextMoveEnters_(std::move(nextMoveEnters)) {}
  HookWheelSource(const HookWheelSource&) = delete;
  HookWheelSource& operator=(const HookWheelSource&) = delete;

  // The pointer moved over the icon: installs the hook, or replaces one the system has dropped.
  void OnPointerOverIcon();
  // True when the pointer is over the icon; every edge of its rectangle counts as inside.
  bool PointerOverIcon();
  // Forgets the hook even when the system refuses to remove it (it has dropped it, or will).
  void RemoveWheelHook();

 private:
  // The procedure handed to the system for hook `generation`; runs on the hook's thread.
  platform::MouseHookProcedure Procedure(uint64_t generation);
  // Posted by the procedure; the GUI thread's side of the hook's verdicts, under the program's
  // error policy as "MouseHookProc".
  void OnHookWheel(uint64_t generation, int notches, platform::ScreenPoint at);
  void OnHookPointerLeft(uint64_t generation);
  // Removes hook `generation` when it is still the installed one, and makes the next movement
  // over the icon an entry.
  void PointerLeft(uint64_t generation);
  // An error that escaped the procedure on the hook's thread, logged on the GUI thread.
  void OnHookError(const std::exception_ptr& error);
  // A live hook would have heard the movement the icon reports now.
  bool HookSilent();

  const Context& ctx_;
  platform::NotificationArea& area_;
  platform::MouseHook& hook_;
  std::function<bool()> wanted_;
  Wheel wheel_;
  std::function<void()> nextMoveEnters_;
  // Shared with the procedures handed to the system, which may outlive this object on the hook's
  // thread for as long as the system takes to forget them.
  std::shared_ptr<HookView> view_ = std::make_shared<HookView>();
  // What the posted tasks reach this object through: they may still wait in the loop when it is
  // gone.
  std::shared_ptr<HookWheelSource*> self_ = std::make_shared<HookWheelSource*>(this);
  // Numbers the hooks installed, so that a report of a hook since replaced is known as such.
  uint64_t generation_ = 0;
  // The hook's count of events at the last report that found it moved, and when that was.
  uint64_t eventsSeen_ = 0;
  uint64_t heardAt_ = 0;
};

}  // namespace dimwell
