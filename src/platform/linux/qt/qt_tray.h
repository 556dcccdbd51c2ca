// The notification-area seam on Linux: the program's icon as a status notifier item (KDE
// Frameworks' KStatusNotifierItem), which the desktop's tray host shows.
//
// Where a host implements the StatusNotifierItem protocol over D-Bus (KDE Plasma, GNOME with the
// AppIndicator extension, most bars), the item publishes the icon's pixmap and its menu (as a
// dbusmenu) and the host reports scrolls, activations and the menu's use. Where none is
// registered, KStatusNotifierItem falls back to a QSystemTrayIcon in the X11 system tray (XEmbed):
// KF5's item forwards that icon's wheel events as scrolls (the private slot legacyWheelEvent in
// kstatusnotifieritem.h; tests/e2e/linux_e2e.sh turns the wheel over the icon in trayer), its left
// click as an activation (legacyActivated), and its right click shows the same QMenu, opened by Qt
// itself. Either way the program hears:
//  - scrollRequested(delta, Vertical): a wheel turn over the icon, which the listener hears as
//    one (OnWheelOverIcon); horizontal scrolls are not the wheel;
//  - activateRequested: the left button released over the icon; secondaryActivateRequested: the
//    middle one. In the X11 tray a second click within the double-click time reaches Qt's tray
//    icon window as a double click, which the item drops; the program sees it on that window
//    (LegacyDoubleClicks) and counts it as the second release it is, as on Windows;
//  - the menu's actions: the right button (TrayInput's replay). The menu holds the entries of the
//    program's last built menu (MenuChanged) at all times, so a host that reads the exported
//    menu without announcing it (xfce4-panel never calls AboutToShow) shows them as well.
// The item's standard actions (its own Quit entry) are off: the program's menu has its own Exit.
//
// The scroll's sign is the host's (TrayInput's WheelConvention): the host is the process that
// owns the StatusNotifierWatcher name (xfce4-panel and lxqt-panel hold watcher and host in one
// process; under KDE Plasma kded holds the watcher, and Plasma sends Qt's deltas as any host but
// xfce4-panel), and without a watcher the scroll comes from the item's own icon in the X11 tray,
// with Qt's deltas.
//
// The pointer is QCursor::pos(). IconRect is nullopt: neither the status notifier protocol nor
// the legacy tray tells where the icon is.
// SmallIconSize is the style's small-icon size (QStyle::PM_SmallIconSize, 16 px at the usual
// resolution) in device pixels (times the device pixel ratio of a scaled desktop), the same for the
// main window; the host scales the picture to its panel, 22 or 24 px typically.
//
// A tray (re)starting is the StatusNotifierWatcher appearing on the session bus (the item
// registers itself with the new one) or an X11 system tray manager announcing itself
// (X11TrayWatch); the listener hears OnTaskbarCreated, and the icon added again then is made anew
// if it was made while there was no tray: KStatusNotifierItem looks for the X11 tray only when it
// is made. While there is neither, the log says so once.
//
// Needs a QApplication (the menu is a QMenu).
#pragma once

#include <QDBusServiceWatcher>
#include <QMenu>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/argb_image.h"
#include "platform/linux/qt/tray_input.h"
#include "platform/linux/qt/x11_tray_watch.h"
#include "platform/notification_area.h"

class KStatusNotifierItem;

namespace dimwell::linux_qt {

// Reports the left double clicks on Qt's X11 tray icon windows (QSystemTrayIconSys).
class LegacyDoubleClicks final : public QObject {
 public:
  explicit LegacyDoubleClicks(std::function<void()> onDoubleClick);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void()> onDoubleClick_;
};

class QtNotificationArea final : public platform::NotificationArea {
 public:
  QtNotificationArea();
  ~QtNotificationArea() override;
  QtNotificationArea(const QtNotificationArea&) = delete;
  QtNotificationArea& operator=(const QtNotificationArea&) = delete;

  void SetListener(platform::NotificationAreaListener* listener) override;
  // Makes the item; false while no tray host is there to show it (it then appears when one
  // starts, and the listener hears OnTaskbarCreated).
  bool AddIcon(const ArgbImage& image) override;
  bool ModifyIcon(const ArgbImage& image) override;
  bool DeleteIcon() override;
  std::optional<platform::ScreenRect> IconRect() override;
  platform::ScreenPoint CursorPos() override;
  platform::IconSize SmallIconSize() override;
  platform::IconSize SmallIconSizeForWindowDpi() override { return SmallIconSize(); }
  std::optional<size_t> ShowPopupMenu(const std::vector<platform::MenuEntry>& entries,
                                      platform::ScreenPoint at) override;
  void MenuChanged(const std::vector<platform::MenuEntry>& entries) override;

 private:
  void MakeItem();
  void ConnectItem();
  void TrayStarted();
  // How the current host signs its scrolls.
  WheelConvention HostConvention();
  // The pointer where the host says the click was.
  platform::ScreenPoint HostPoint(const QPoint& at);
  void FillMenu(const std::vector<platform::MenuEntry>& entries);
  bool HostAvailable() const;

  TrayInput input_;
  platform::NotificationAreaListener* listener_ = nullptr;
  QDBusServiceWatcher watcher_;
  LegacyDoubleClicks doubleClicks_;
  X11TrayWatch x11Tray_;
  std::unique_ptr<KStatusNotifierItem> item_;
  // The item was made while no tray was there to show it.
  bool itemWithoutHost_ = false;
  // "No tray yet" was logged and no tray came since.
  bool toldNoTray_ = false;
  // The watcher's owner whose convention `convention_` is.
  QString conventionOwner_;
  WheelConvention convention_ = WheelConvention::AwayIsPositive;
  // Owned by the item once it exists.
  QMenu* menu_ = nullptr;
};

}  // namespace dimwell::linux_qt
