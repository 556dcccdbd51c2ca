/*
 * Keeps the wanted visibility and the picture as its own state, so the icon can be added again at
 * any time. Moves and the leave timer share one flag and one position, which decide when a move
 * counts as entering.
 */
#include "tray/tray_icon.h"

#include <algorithm>
#include <utility>

namespace dimwell {

TrayIcon::TrayIcon(platform::NotificationArea& area, platform::EventLoop& loop)
    : area_(area), leaveCheck_(loop, kLeaveCheckIntervalMs) {
  leaveCheck_.SetOnTimer([this] { CheckPointerLeft(); });
  area_.SetListener(this);
}

TrayIcon::~TrayIcon() {
  area_.SetListener(nullptr);
  if (iconVisible_) area_.DeleteIcon();
}

void TrayIcon::SetIconVisible(bool visible) {
  if (visible == iconVisible_) return;
  iconVisible_ = visible;
  if (visible) {
    area_.AddIcon(icon_);
  } else {
    area_.DeleteIcon();
    // The pointer cannot rest on an icon that is gone.
    ForgetPointer();
  }
}

void TrayIcon::SetIcon(ArgbImage icon) {
  // Stored even while hidden, since showing the icon later adds this picture.
  icon_ = std::move(icon);
  if (iconVisible_) area_.ModifyIcon(icon_);
}

ArgbImage TrayIcon::BitmapToIcon(const ArgbImage& bitmap, int side) {
  ArgbImage icon(side, side);
  // With side 16, a 20-pixel-wide bitmap loses 4 columns and a 12-pixel-wide one leaves 4
  // untouched.
  for (int y = 0; y < std::min(side, bitmap.height); ++y) {
    for (int x = 0; x < std::min(side, bitmap.width); ++x)
      icon.At(x, y) = bitmap.At(x, y);
  }
  return icon;
}

void TrayIcon::OnIconMouseMove(platform::ScreenPoint at) {
  if (!enabled_) return;
  // Recorded before the early return; otherwise moving within the icon would look like leaving at
  // the next check.
  lastMove_ = at;
  if (pointerInside_) return;
  // Set before the handler runs, so a PointerLeft call from inside it is not overwritten.
  pointerInside_ = true;
  leaveCheck_.SetEnabled(true);
  if (onMouseEnter_) onMouseEnter_();
}

void TrayIcon::OnIconMouseUp(platform::MouseButton button, platform::ScreenPoint at) {
  if (!enabled_) return;
  if (onMouseUp_) onMouseUp_(button, at);
}

void TrayIcon::OnWheelOverIcon(int notches) {
  if (!enabled_) return;
  if (onWheel_) onWheel_(notches);
}

void TrayIcon::OnTaskbarCreated() {
  // The new taskbar starts empty.
  if (iconVisible_) area_.AddIcon(icon_);
}

void TrayIcon::CheckPointerLeft() {
  if (area_.CursorPos() != lastMove_) ForgetPointer();
}

void TrayIcon::ForgetPointer() {
  pointerInside_ = false;
  leaveCheck_.SetEnabled(false);
}

}  // namespace dimwell
