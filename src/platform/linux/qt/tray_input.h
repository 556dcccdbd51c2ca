// What the tray host tells about the icon, turned into what the program's logic expects of a
// notification area (platform/notification_area.h), without the host itself, so that it can be
// tested alone.
//
// The wheel. The host reports a turn over the icon as a scroll delta (120 a notch, as Qt's wheel
// events; some hosts send less). The logic hears of wheel turns only through its mouse hook, which
// it installs when the pointer enters the icon and which checks that the pointer is on the icon.
// So a turn becomes, in this order: a movement over the icon at the pointer, which lets the logic
// install its hook, and a wheel event with the notches through LinuxMouseHook. The icon's
// rectangle is one small-icon square around the pointer of the host's last report, since neither
// the status notifier protocol nor the legacy tray tells where the icon is.
//
// The menu. The logic builds its menu only when the right button is released over the icon and
// then wants the chosen entry answered by ShowPopupMenu at once. A tray host, though, asks for the
// menu before it shows it (the exported menu's aboutToShow), and tells of the choice later. So
// before it is shown the relay plays a right-button release with ShowPopupMenu in "fill" mode,
// which hands the entries to the host's menu and answers that nothing was chosen; when the user
// picks entry i, it plays the release again with a pending choice, and ShowPopupMenu answers i,
// but only when the entries are the very ones shown: a menu rebuilt in between (a device dropped
// out) would otherwise run another item than the one the user saw. Outside these two plays there
// is no menu to show: only the host opens it.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/linux/qt/linux_mouse_hook.h"
#include "platform/notification_area.h"

namespace dimwell::linux_qt {

// The host's scroll delta that makes one notch of a standard wheel.
inline constexpr int kWheelDelta = 120;

// Notches of a scroll delta: signed, a part of a notch counts as one in its direction.
int WheelNotches(int delta);

class TrayInput {
 public:
  using MenuFill = std::function<void(const std::vector<platform::MenuEntry>& entries)>;
  using Report = std::function<void(std::string_view line)>;

  // `fill` puts the entries into the host's menu; `report` tells of a choice that was dropped.
  TrayInput(LinuxMouseHook& hook, MenuFill fill, Report report);

  void SetListener(platform::NotificationAreaListener* listener) { listener_ = listener; }

  // A vertical scroll by `delta` over the icon, the pointer at `at`.
  void Wheel(int delta, platform::ScreenPoint at);
  // A button released over the icon at `at` (the host's activation: left; secondary: middle).
  void ButtonUp(platform::MouseButton button, platform::ScreenPoint at);
  // The host is about to show the menu; the pointer is at `at`.
  void MenuAboutToShow(platform::ScreenPoint at);
  // The user picked the entry at `index` of the menu last shown.
  void MenuChosen(size_t index, platform::ScreenPoint at);

  std::optional<size_t> ShowPopupMenu(const std::vector<platform::MenuEntry>& entries);
  // A square of `size` around the pointer of the last report; nullopt before any.
  std::optional<platform::ScreenRect> IconRect(platform::IconSize size) const;

 private:
  enum class MenuMode { Closed, Filling, Replaying };

  void NotePointer(platform::ScreenPoint at) { lastPointer_ = at; }

  LinuxMouseHook& hook_;
  MenuFill fill_;
  Report report_;
  platform::NotificationAreaListener* listener_ = nullptr;
  std::optional<platform::ScreenPoint> lastPointer_;
  MenuMode menuMode_ = MenuMode::Closed;
  std::vector<platform::MenuEntry> shown_;
  size_t pendingChoice_ = 0;
};

}  // namespace dimwell::linux_qt
