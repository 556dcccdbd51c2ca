#include "tray/tray_icon.h"

#include <algorithm>
#include <utility>

namespace dimwell {

TTrayIcon::TTrayIcon(platform::NotificationArea& area, platform::EventLoop& loop)
    : FArea(area), FLeaveCheck(loop, kLeaveCheckIntervalMs) {
  FLeaveCheck.SetOnTimer([this] { CheckPointerLeft(); });
  FArea.SetListener(this);
}

TTrayIcon::~TTrayIcon() {
  FArea.SetListener(nullptr);
  if (FIconVisible) FArea.DeleteIcon();
}

void TTrayIcon::SetIconVisible(bool visible) {
  if (visible == FIconVisible) return;
  FIconVisible = visible;
  if (visible) {
    FArea.AddIcon(FIcon);
  } else {
    FArea.DeleteIcon();
    // The pointer cannot rest on an icon that is gone.
    ForgetPointer();
  }
}

void TTrayIcon::SetIcon(ArgbImage icon) {
  FIcon = std::move(icon);
  if (FIconVisible) FArea.ModifyIcon(FIcon);
}

ArgbImage TTrayIcon::BitmapToIcon(const ArgbImage& bitmap, int side) {
  ArgbImage icon(side, side);
  for (int y = 0; y < std::min(side, bitmap.height); ++y) {
    for (int x = 0; x < std::min(side, bitmap.width); ++x)
      icon.At(x, y) = bitmap.At(x, y);
  }
  return icon;
}

void TTrayIcon::OnIconMouseMove(platform::ScreenPoint at) {
  if (!FEnabled) return;
  FLastMove = at;
  if (FPointerInside) return;
  FPointerInside = true;
  FLeaveCheck.SetEnabled(true);
  if (FOnMouseEnter) FOnMouseEnter();
}

void TTrayIcon::OnIconMouseUp(platform::MouseButton button, platform::ScreenPoint at) {
  if (!FEnabled) return;
  if (FOnMouseUp) FOnMouseUp(button, at);
}

void TTrayIcon::OnWheelOverIcon(int notches) {
  if (!FEnabled) return;
  if (FOnWheel) FOnWheel(notches);
}

void TTrayIcon::OnTaskbarCreated() {
  // The new taskbar starts empty.
  if (FIconVisible) FArea.AddIcon(FIcon);
}

void TTrayIcon::CheckPointerLeft() {
  if (FArea.CursorPos() != FLastMove) ForgetPointer();
}

void TTrayIcon::ForgetPointer() {
  FPointerInside = false;
  FLeaveCheck.SetEnabled(false);
}

}  // namespace dimwell
