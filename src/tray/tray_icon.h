// TrayIcon: the program's icon in the notification area as a component. It keeps the icon there
// while IconVisible is set (also across a restart of the shell), shows the assigned picture, and
// turns the area's pointer reports into OnMouseUp, OnMouseEnter and OnWheel, all muted while
// Enabled is false.
//
// The area reports movements over the icon but never that the pointer left it. Leaving is
// therefore noticed by polling: after a movement over the icon the pointer is compared every
// kLeaveCheckIntervalMs with the position that movement reported; once it differs, the pointer
// counts as gone and the next movement over the icon raises OnMouseEnter again.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "platform/argb_image.h"
#include "platform/event_loop.h"
#include "platform/notification_area.h"
#include "ui/timer.h"

namespace dimwell {

// Often enough that a pointer leaving the icon and coming back within a single glance is seen as
// a new entry, rarely enough that the check (one cursor query) costs nothing while the pointer
// rests on the icon. A pointer that leaves and returns to the very same pixel between two checks
// goes unnoticed.
inline constexpr uint32_t kLeaveCheckIntervalMs = 20;

class TrayIcon : public platform::NotificationAreaListener {
 public:
  using MouseUpHandler =
      std::function<void(platform::MouseButton button, platform::ScreenPoint at)>;
  using MouseEnterHandler = std::function<void()>;
  using WheelHandler = std::function<void(int notches)>;

  // Becomes the area's listener for the component's lifetime.
  TrayIcon(platform::NotificationArea& area, platform::EventLoop& loop);
  // Takes the icon out of the notification area.
  ~TrayIcon() override;
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  // True adds the icon to the notification area, false removes it. The setting is what the
  // program wants: an add the shell refused (typically at log-on, before the taskbar exists) is
  // made when the shell announces its taskbar.
  bool IconVisible() const { return iconVisible_; }
  void SetIconVisible(bool visible);

  // The picture; while the icon is visible the notification area shows a new one at once. A
  // refused update leaves the previous picture there until the next one.
  const ArgbImage& Icon() const { return icon_; }
  void SetIcon(ArgbImage icon);

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }

  // A button was released over the icon; `at` is the pointer's screen position.
  void SetOnMouseUp(MouseUpHandler handler) { onMouseUp_ = std::move(handler); }
  // The pointer moved onto the icon (the first movement ever, or the first after it left).
  void SetOnMouseEnter(MouseEnterHandler handler) { onMouseEnter_ = std::move(handler); }
  // The wheel turned over the icon, where the area reports it.
  void SetOnWheel(WheelHandler handler) { onWheel_ = std::move(handler); }

  platform::NotificationArea& Area() const { return area_; }

  // The icon made from a rendered image: a square of side `side` (the small-icon width) with the
  // image's top-left part in it, cut or padded with transparent pixels. Transparency stays in
  // the alpha channel; no colour is masked.
  static ArgbImage BitmapToIcon(const ArgbImage& bitmap, int side);

  // Makes the next move over the icon count as entering, even within one leave check period:
  // the mouse hook saw the pointer elsewhere, or the hook wheel source wants to hear of every move
  // while its hook is installed (to notice a hook the system dropped).
  void PointerLeft() { ForgetPointer(); }

  // Notifications of the notification area.
  void OnIconMouseMove(platform::ScreenPoint at) override;
  void OnIconMouseUp(platform::MouseButton button, platform::ScreenPoint at) override;
  void OnWheelOverIcon(int notches) override;
  void OnTaskbarCreated() override;

 private:
  void CheckPointerLeft();
  void ForgetPointer();

  platform::NotificationArea& area_;
  bool iconVisible_ = false;
  ArgbImage icon_;
  bool enabled_ = true;
  // Set from the first movement over the icon until the pointer is noticed elsewhere.
  bool pointerInside_ = false;
  platform::ScreenPoint lastMove_;
  ui::Timer leaveCheck_;
  MouseUpHandler onMouseUp_;
  MouseEnterHandler onMouseEnter_;
  WheelHandler onWheel_;
};

}  // namespace dimwell
