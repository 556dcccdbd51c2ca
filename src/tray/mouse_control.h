// Mouse control over the tray icon: the wheel steps the brightness through a low-level mouse hook
// that lives only while the pointer is over the icon; a left click dims to the minimum and back;
// a right click opens the tray menu.
#pragma once

#include <cstdint>
#include <functional>

#include "brightness/target_value.h"
#include "core/context.h"
#include "platform/mouse_hook.h"
#include "platform/notification_area.h"

namespace dimwell {

class MouseControl {
 public:
  using OpenMenu = std::function<void(platform::ScreenPoint at)>;

  // `pointerLeft` runs when the hook finds the pointer off the icon: the icon then takes the next
  // move over it as a new entry, which installs the hook again.
  MouseControl(const Context& ctx, platform::NotificationArea& area, platform::MouseHook& hook,
               TargetValue& target, OpenMenu openMenu, std::function<void()> pointerLeft)
      : ctx_(ctx),
        area_(area),
        hook_(hook),
        target_(target),
        openMenu_(std::move(openMenu)),
        pointerLeft_(std::move(pointerLeft)) {}

  void TextTrayIcon1MouseEnter();
  // True when the pointer is over the icon; every edge of its rectangle counts as inside.
  bool ifovericon();
  intptr_t MouseHookProc(int nCode, uint32_t wParam, const platform::MouseEventRecord& event);
  void UnHook();
  void TextTrayIcon1MouseUp(platform::MouseButton button, platform::ScreenPoint at);

 private:
  bool ActiveDeviceUsable() const;
  void ToggleDimming();

  const Context& ctx_;
  platform::NotificationArea& area_;
  platform::MouseHook& hook_;
  TargetValue& target_;
  OpenMenu openMenu_;
  std::function<void()> pointerLeft_;
};

}  // namespace dimwell
