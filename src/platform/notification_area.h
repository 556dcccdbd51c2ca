// Notification-area seam: one icon of this program in the system's notification area, the
// pointer, and the popup menu shown from the icon.
//
// Contract:
//  - AddIcon/ModifyIcon/DeleteIcon add, change and remove the program's single icon; the image is
//    32-bit ARGB of the small-icon size, its alpha the transparency (no mask colour). They answer
//    false when the shell refuses.
//  - The listener receives, on the GUI thread: every pointer movement over the icon, every button
//    release over it, every wheel turn over it where the shell reports them, and the shell's
//    announcement that it (re)started, after which the icon is gone until added again. Wheel
//    notches are signed, positive when the wheel turned away from the user. The Windows shell
//    reports no wheel turns: there the program hears them through its mouse hook
//    (tray/hook_wheel_source.h), and its platform bundle carries the hook.
//  - IconRect is the icon's screen rectangle, nullopt when the shell cannot locate the icon.
//  - CursorPos is the pointer's position on the screen. It may also be called from the mouse
//    hook's thread (platform/mouse_hook.h), where the platform has a hook.
//  - SmallIconSize is the system's small-icon size; SmallIconSizeForWindowDpi is the same for the
//    DPI of the main window's monitor where the system scales per monitor, else SmallIconSize.
//  - ShowPopupMenu brings the main window to the foreground (so the menu closes when the user
//    clicks elsewhere), shows the entries at `at` and answers the index of the chosen entry, or
//    nullopt when the menu was dismissed. Separators, disabled entries are never chosen.
//  - MenuChanged hands over the menu's entries each time the program has built it anew. A shell
//    whose tray host shows the menu on its own (asking for the entries before any click reaches
//    the program) keeps them there; the user's choice still comes back as a right-button release
//    whose ShowPopupMenu answers it. A shell that shows the menu only through ShowPopupMenu has
//    nothing to do with them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/argb_image.h"

namespace dimwell::platform {

struct ScreenPoint {
  int x = 0;
  int y = 0;
  bool operator==(const ScreenPoint&) const = default;
};

struct ScreenRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

struct IconSize {
  int width = 16;
  int height = 16;
};

enum class MouseButton { Left, Right, Middle };

struct MenuEntry {
  std::string caption;  // "-" is a separator
  bool checked = false;
  bool enabled = true;
};

class NotificationAreaListener {
 public:
  virtual ~NotificationAreaListener() = default;
  virtual void OnIconMouseMove(ScreenPoint at) = 0;
  virtual void OnIconMouseUp(MouseButton button, ScreenPoint at) = 0;
  virtual void OnWheelOverIcon(int notches) = 0;
  virtual void OnTaskbarCreated() = 0;
};

class NotificationArea {
 public:
  virtual ~NotificationArea() = default;
  virtual void SetListener(NotificationAreaListener* listener) = 0;
  virtual bool AddIcon(const ArgbImage& image) = 0;
  virtual bool ModifyIcon(const ArgbImage& image) = 0;
  virtual bool DeleteIcon() = 0;
  virtual std::optional<ScreenRect> IconRect() = 0;
  virtual ScreenPoint CursorPos() = 0;
  virtual IconSize SmallIconSize() = 0;
  virtual IconSize SmallIconSizeForWindowDpi() = 0;
  virtual std::optional<size_t> ShowPopupMenu(const std::vector<MenuEntry>& entries,
                                              ScreenPoint at) = 0;
  virtual void MenuChanged(const std::vector<MenuEntry>& /*entries*/) {}
};

}  // namespace dimwell::platform
