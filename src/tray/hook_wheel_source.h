// The wheel over the tray icon where the shell does not report it (Windows): a low-level mouse
// hook that lives only while the pointer is over the icon, is installed anew when the system has
// dropped it, and turns the wheel turns it hears over the icon into the tray's wheel event.
#pragma once

#include <cstdint>
#include <functional>

#include "core/context.h"
#include "platform/mouse_hook.h"
#include "platform/notification_area.h"

namespace dimwell {

// How long an installed hook may stay silent while the shell reports the pointer moving over the
// icon before the hook counts as dropped by the system. A live hook hears every movement a moment
// before the shell's report of it arrives: the report's way through the shell and the message
// queue, plus the tick count's granularity of up to 16 ms, take a few tens of milliseconds, and
// so do reports of movements made just before the hook was installed, still queued when it is. A
// GUI thread busy in a screen's service or DDC/CI delays the hook's call and the report alike, the
// hook's first. Well above all of these, and short enough that a pointer moving over the icon gets
// the wheel back within a glance.
inline constexpr uint64_t kHookSilenceMs = 250;

class HookWheelSource {
 public:
  // The wheel event of the tray: signed notches, positive away from the user.
  using Wheel = std::function<void(int notches)>;

  // `wanted` tells whether the wheel has anything to act on; without, no hook is installed.
  // `wheel` hears every wheel turn over the icon; an error it throws is logged and the turn goes
  // on to the windows under the pointer.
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
  // Every wheel event over the icon becomes the wheel event, whatever its number of notches, and
  // is swallowed; any event off the icon removes the hook.
  platform::HookAnswer MouseHookProc(const platform::MouseEvent& event);
  // Forgets the hook even when the system refuses to remove it (it has dropped it, or will).
  void RemoveWheelHook();

 private:
  // The procedure handed to the system: MouseHookProc under the program's error policy.
  platform::HookAnswer GuardedHookProc(const platform::MouseEvent& event);
  void HookHeard() { hookHeardAt_ = ctx_.platform.loop.TickCount64(); }
  // A live hook would have heard the movement the icon reports now.
  bool HookSilent() const;

  const Context& ctx_;
  platform::NotificationArea& area_;
  platform::MouseHook& hook_;
  std::function<bool()> wanted_;
  Wheel wheel_;
  std::function<void()> nextMoveEnters_;
  // When the installed hook was installed or last delivered an event.
  uint64_t hookHeardAt_ = 0;
};

}  // namespace dimwell
