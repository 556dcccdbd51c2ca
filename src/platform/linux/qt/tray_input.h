// What the tray host tells about the icon, turned into what the program's logic expects of a
// notification area (platform/notification_area.h), without the host itself, so that it can be
// tested alone.
//
// The wheel. The host reports a turn over the icon as a scroll delta (120 a notch, as Qt's wheel
// events; some hosts send less), which reaches the listener as the wheel turn over the icon it is.
//
// The wheel's direction. The status notifier protocol says only that Scroll carries "the amount
// of scroll", and the hosts disagree on its sign. Read from their sources:
//  - lxqt-panel (statusnotifierbutton.cpp) and KDE Plasma (StatusNotifierItem.qml) pass Qt's
//    wheel delta, +120 a notch turned away from the user; so does KStatusNotifierItem itself for
//    its icon in the X11 system tray (legacyWheelEvent), and the tests' own host;
//  - xfce4-panel (plugins/systray/sn-button.c) passes GTK's scroll delta rounded to at least one,
//    which is positive towards the user: -1 for a notch turned away.
// So the host's convention decides the sign (WheelConvention), found by who the host is. (The
// user's own choice to invert the wheel is the logic's, on every platform.)
//
// The menu. The logic builds its menu from the device table and wants the chosen entry answered
// by ShowPopupMenu when the right button is released over the icon. A tray host, though, shows
// the menu by itself and tells of the choice later; some hosts (xfce4-panel) never even say that
// they are about to show it. So the program hands every menu it builds to the host at once
// (MenuChanged), and when the user picks entry i, the relay plays a right-button release with a
// pending choice: ShowPopupMenu answers i, but only when the entries are the very ones shown: a
// menu rebuilt in between (a device dropped out) would otherwise run another item than the one
// the user saw. Outside this play there is no menu to show: only the host opens it.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/notification_area.h"

namespace dimwell::linux_qt {

// The host's scroll delta that makes one notch of a standard wheel.
inline constexpr int kWheelDelta = 120;

// Notches of a scroll delta: signed, a part of a notch counts as one in its direction.
int WheelNotches(int delta);

// How a tray host signs its scroll deltas.
enum class WheelConvention {
  // Qt's: positive for a turn away from the user.
  AwayIsPositive,
  // GTK's: positive for a turn towards the user.
  TowardsIsPositive,
};

// The convention of the host whose process has the command line `commandLine` (its arguments
// separated by NUL or blanks). xfce4-panel, also running its tray plugin in a wrapper process,
// sends GTK's deltas; every other host we know sends Qt's, and so does an unknown one.
WheelConvention ConventionOfHost(std::string_view commandLine);

// Notches of a host's scroll delta, positive away from the user.
int NotchesAwayFromUser(int delta, WheelConvention convention);

class TrayInput {
 public:
  using MenuFill = std::function<void(const std::vector<platform::MenuEntry>& entries)>;
  using Report = std::function<void(std::string_view line)>;

  // `fill` puts the entries into the host's menu; `report` tells of a choice that was dropped.
  TrayInput(MenuFill fill, Report report);

  void SetListener(platform::NotificationAreaListener* listener) { listener_ = listener; }

  // A vertical scroll by `notches` (positive away from the user) over the icon.
  void Wheel(int notches);
  // A button released over the icon at `at` (the host's activation: left; secondary: middle).
  void ButtonUp(platform::MouseButton button, platform::ScreenPoint at);
  // The program built its menu anew: the host's menu shows these entries from now on.
  void MenuChanged(const std::vector<platform::MenuEntry>& entries);
  const std::vector<platform::MenuEntry>& Shown() const { return shown_; }
  // The user picked the entry at `index` of the menu last shown.
  void MenuChosen(size_t index, platform::ScreenPoint at);

  std::optional<size_t> ShowPopupMenu(const std::vector<platform::MenuEntry>& entries);

 private:
  enum class MenuMode { Closed, Replaying };

  MenuFill fill_;
  Report report_;
  platform::NotificationAreaListener* listener_ = nullptr;
  MenuMode menuMode_ = MenuMode::Closed;
  std::vector<platform::MenuEntry> shown_;
  size_t pendingChoice_ = 0;
};

}  // namespace dimwell::linux_qt
