// Mouse control over the tray icon: the wheel steps the brightness through a low-level mouse hook
// that lives only while the pointer is over the icon, and is installed anew when the system has
// dropped it; a left click dims to the minimum and back; a right click opens the tray menu.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "brightness/target_value.h"
#include "core/context.h"
#include "core/option_getter.h"
#include "devices/device_record.h"
#include "platform/mouse_hook.h"
#include "platform/notification_area.h"

namespace dimwell {

// How long an installed hook may stay silent while the shell reports the pointer moving over the
// icon before the hook counts as dropped by the system. A live hook hears every movement a moment
// before the shell's report of it arrives: the report's way through the shell and the message
// queue, plus the tick count's granularity of up to 16 ms, take a few tens of milliseconds, and
// so do reports of movements made just before the hook was installed, still queued when it is. A
// GUI thread busy in WMI or DDC/CI delays the hook's call and the report alike, the hook's first.
// Well above all of these, and short enough that a pointer moving over the icon gets the wheel
// back within a glance.
inline constexpr uint64_t kHookSilenceMs = 250;

class MouseControl {
 public:
  using OpenMenu = std::function<void(platform::ScreenPoint at)>;

  // `nextMoveEnters` makes the icon take the next movement over it as an entry, which reaches
  // TextTrayIcon1MouseEnter. It runs when the hook finds the pointer off the icon, so that coming
  // back installs the hook again, and at every entry while a hook is installed, so that every
  // movement over the icon is checked against the hook's signs of life.
  // `invertWheel` tells whether the user wants the wheel the other way round.
  MouseControl(const Context& ctx, platform::NotificationArea& area, platform::MouseHook& hook,
               TargetValue& target, OpenMenu openMenu, std::function<void()> nextMoveEnters,
               OptionGetter invertWheel = {})
      : ctx_(ctx),
        area_(area),
        hook_(hook),
        target_(target),
        openMenu_(std::move(openMenu)),
        nextMoveEnters_(std::move(nextMoveEnters)),
        invertWheel_(std::move(invertWheel)) {}

  // The pointer moved over the icon: installs the hook, or replaces one the system has dropped.
  void TextTrayIcon1MouseEnter();
  // True when the pointer is over the icon; every edge of its rectangle counts as inside.
  bool ifovericon();
  // One step per wheel event over the icon, whatever its number of notches, and the event is
  // swallowed; any event off the icon removes the hook.
  platform::HookAnswer MouseHookProc(const platform::MouseEvent& event);
  // Forgets the hook even when the system refuses to remove it (it has dropped it, or will).
  void UnHook();
  void TextTrayIcon1MouseUp(platform::MouseButton button, platform::ScreenPoint at);

 private:
  // The active device while the mouse may act on it: running, and the device usable.
  std::optional<DeviceRecord> ControlledDevice() const;
  void ToggleDimming(const DeviceRecord& active);
  // The procedure handed to the system: MouseHookProc under the program's error policy.
  platform::HookAnswer GuardedHookProc(const platform::MouseEvent& event);
  void HookHeard() { hookHeardAt_ = ctx_.platform.loop.TickCount64(); }
  // A live hook would have heard the movement the icon reports now.
  bool HookSilent() const;

  const Context& ctx_;
  platform::NotificationArea& area_;
  platform::MouseHook& hook_;
  TargetValue& target_;
  OpenMenu openMenu_;
  std::function<void()> nextMoveEnters_;
  OptionGetter invertWheel_;
  // When the installed hook was installed or last delivered an event.
  uint64_t hookHeardAt_ = 0;
};

}  // namespace dimwell
