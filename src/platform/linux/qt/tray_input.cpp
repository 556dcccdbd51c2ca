/*
 * Passes a tray host's events to the listener and replays menu choices as right clicks.
 * MenuChanged keeps the entries in shown_ and fills the host's menu from them, so a choice arrives
 * as a bare index. MenuChosen stores that index and reports a right button release, during which
 * the listener is expected to call ShowPopupMenu and receive the index as its result. menuMode_
 * links the two calls.
 */
#include "platform/linux/qt/tray_input.h"

#include <algorithm>
#include <string>
#include <utility>

namespace dimwell::linux_qt {
namespace {

bool SameEntries(const std::vector<platform::MenuEntry>& a,
                 const std::vector<platform::MenuEntry>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& l, const auto& r) {
    return l.caption == r.caption && l.checked == r.checked && l.enabled == r.enabled;
  });
}

}  // namespace

// Rounds away from zero, so that a partial turn still counts: kWheelDelta + 1 gives 2, and its
// negative gives -2.
int WheelNotches(int delta) {
  if (delta > 0) return delta / kWheelDelta + (delta % kWheelDelta != 0 ? 1 : 0);
  if (delta < 0) return -WheelNotches(-delta);
  return 0;
}

WheelConvention ConventionOfHost(std::string_view commandLine) {
  // The panel itself, or its plugin wrapper (.../xfce4/panel/wrapper-2.0 .../libsystray.so).
  for (const std::string_view name : {"xfce4-panel", "/xfce4/panel/"}) {
    if (commandLine.find(name) != std::string_view::npos) return WheelConvention::TowardsIsPositive;
  }
  return WheelConvention::AwayIsPositive;
}

int NotchesAwayFromUser(int delta, WheelConvention convention) {
  const int notches = WheelNotches(delta);
  return convention == WheelConvention::TowardsIsPositive ? -notches : notches;
}

TrayInput::TrayInput(MenuFill fill, Report report)
    : fill_(std::move(fill)), report_(std::move(report)) {}

void TrayInput::Wheel(int notches) {
  if (listener_ != nullptr) listener_->OnWheelOverIcon(notches);
}

void TrayInput::ButtonUp(platform::MouseButton button, platform::ScreenPoint at) {
  if (listener_ != nullptr) listener_->OnIconMouseUp(button, at);
}

void TrayInput::MenuChanged(const std::vector<platform::MenuEntry>& entries) {
  shown_ = entries;
  fill_(shown_);
}

void TrayInput::MenuChosen(size_t index, platform::ScreenPoint at) {
  if (listener_ == nullptr) return;
  menuMode_ = MenuMode::Replaying;
  pendingChoice_ = index;
  listener_->OnIconMouseUp(platform::MouseButton::Right, at);
  // ShowPopupMenu sets the mode to Closed, so Replaying here means that the listener never called
  // it.
  if (menuMode_ == MenuMode::Replaying) {
    report_("Tray menu: the program did not open its menu again; the choice of entry " +
            std::to_string(index) + " is dropped");
  }
  menuMode_ = MenuMode::Closed;
}

std::optional<size_t> TrayInput::ShowPopupMenu(const std::vector<platform::MenuEntry>& entries) {
  // Taking the mode out uses up the choice: a second call within the same replay gets nullopt.
  const MenuMode mode = std::exchange(menuMode_, MenuMode::Closed);
  switch (mode) {
    case MenuMode::Replaying:
      // The index refers to shown_; with an entry added in front, index 2 would pick a different
      // command.
      if (SameEntries(entries, shown_) && pendingChoice_ < entries.size()) return pendingChoice_;
      report_("Tray menu: the menu changed while it was open; the choice of entry " +
              std::to_string(pendingChoice_) + " is dropped");
      return std::nullopt;
    case MenuMode::Closed:
      break;
  }
  return std::nullopt;
}

}  // namespace dimwell::linux_qt
