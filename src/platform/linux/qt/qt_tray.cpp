#include "platform/linux/qt/qt_tray.h"

#include <KStatusNotifierItem>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QEvent>
#include <QIcon>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QStyle>
#include <QSystemTrayIcon>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "platform/linux/views/callback_guard.h"

namespace dimwell::linux_qt {

using linux_platform::views::GuardCallback;

namespace {

// The service the tray host registers for the status notifier protocol.
constexpr const char* kWatcherService = "org.kde.StatusNotifierWatcher";
constexpr const char* kItemId = "dimwell";
constexpr const char* kTitle = "Dimwell";
constexpr std::string_view kSeparatorCaption = "-";
// The widget class of Qt 5's tray icon window in the X11 system tray.
constexpr const char* kLegacyTrayWindowClass = "QSystemTrayIconSys";

platform::ScreenPoint ToScreenPoint(const QPoint& point) {
  return {point.x(), point.y()};
}

QIcon ToIcon(const ArgbImage& image) {
  // Format_ARGB32 is 0xAARRGGBB, not premultiplied: the image's own layout.
  const QImage picture(reinterpret_cast<const uchar*>(image.pixels.data()), image.width,
                       image.height, image.width * static_cast<int>(sizeof(uint32_t)),
                       QImage::Format_ARGB32);
  // fromImage copies the pixels, which the QImage above only borrows.
  return QIcon(QPixmap::fromImage(picture));
}

void ReportToStderr(std::string_view line) {
  std::fprintf(stderr, "Dimwell: %.*s\n", static_cast<int>(line.size()), line.data());
}

}  // namespace

LegacyDoubleClicks::LegacyDoubleClicks(std::function<void()> onDoubleClick)
    : onDoubleClick_(std::move(onDoubleClick)) {
  // The tray icon's window is Qt's own and made by the item; only the application sees all events.
  qApp->installEventFilter(this);
}

bool LegacyDoubleClicks::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick &&
      static_cast<const QMouseEvent*>(event)->button() == Qt::LeftButton &&
      watched->inherits(kLegacyTrayWindowClass)) {
    GuardCallback("Tray icon double click", onDoubleClick_);
  }
  return false;
}

QtNotificationArea::QtNotificationArea(LinuxMouseHook& hook)
    : input_(
          hook, [this](const std::vector<platform::MenuEntry>& entries) { FillMenu(entries); },
          ReportToStderr),
      watcher_(kWatcherService, QDBusConnection::sessionBus(),
               QDBusServiceWatcher::WatchForRegistration),
      doubleClicks_([this] { input_.ButtonUp(platform::MouseButton::Left, CursorPos()); }) {
  QObject::connect(&watcher_, &QDBusServiceWatcher::serviceRegistered, [this] {
    GuardCallback("Tray host start", [this] {
      if (listener_ != nullptr) listener_->OnTaskbarCreated();
    });
  });
}

QtNotificationArea::~QtNotificationArea() = default;

void QtNotificationArea::SetListener(platform::NotificationAreaListener* listener) {
  listener_ = listener;
  input_.SetListener(listener);
}

bool QtNotificationArea::HostAvailable() {
  const QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
  const bool watcher = bus != nullptr && bus->isServiceRegistered(kWatcherService).value();
  return watcher || QSystemTrayIcon::isSystemTrayAvailable();
}

void QtNotificationArea::ConnectItem() {
  KStatusNotifierItem& item = *item_;
  QObject::connect(
      &item, &KStatusNotifierItem::scrollRequested, [this](int delta, Qt::Orientation orientation) {
        if (orientation != Qt::Vertical) return;
        GuardCallback("Tray icon wheel", [this, delta] { input_.Wheel(delta, CursorPos()); });
      });
  QObject::connect(&item, &KStatusNotifierItem::activateRequested, [this](bool, const QPoint& at) {
    GuardCallback("Tray icon activation",
                  [this, at] { input_.ButtonUp(platform::MouseButton::Left, HostPoint(at)); });
  });
  QObject::connect(&item, &KStatusNotifierItem::secondaryActivateRequested,
                   [this](const QPoint& at) {
                     GuardCallback("Tray icon secondary activation", [this, at] {
                       input_.ButtonUp(platform::MouseButton::Middle, HostPoint(at));
                     });
                   });
  QObject::connect(menu_, &QMenu::aboutToShow, [this] {
    GuardCallback("Tray menu", [this] { input_.MenuAboutToShow(CursorPos()); });
  });
}

platform::ScreenPoint QtNotificationArea::HostPoint(const QPoint& at) {
  // Hosts that do not know where the click was (the legacy tray, some panels) send (0, 0).
  return at.isNull() ? CursorPos() : ToScreenPoint(at);
}

bool QtNotificationArea::AddIcon(const ArgbImage& image) {
  if (!item_) {
    item_ = std::make_unique<KStatusNotifierItem>(kItemId);
    item_->setTitle(kTitle);
    item_->setCategory(KStatusNotifierItem::Hardware);
    item_->setStandardActionsEnabled(false);
    // Active: shown at all times, not folded away among the host's passive items.
    item_->setStatus(KStatusNotifierItem::Active);
    // The item takes the menu over and deletes it with itself.
    menu_ = new QMenu();
    item_->setContextMenu(menu_);
    ConnectItem();
  }
  item_->setIconByPixmap(ToIcon(image));
  return HostAvailable();
}

bool QtNotificationArea::ModifyIcon(const ArgbImage& image) {
  if (!item_) return false;
  item_->setIconByPixmap(ToIcon(image));
  return true;
}

bool QtNotificationArea::DeleteIcon() {
  if (!item_) return false;
  // The item unregisters from the host as it goes, and takes the menu with it.
  menu_ = nullptr;
  item_.reset();
  return true;
}

std::optional<platform::ScreenRect> QtNotificationArea::IconRect() {
  const int side = QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
  return input_.IconRect({side, side});
}

platform::ScreenPoint QtNotificationArea::CursorPos() {
  return ToScreenPoint(QCursor::pos());
}

platform::IconSize QtNotificationArea::SmallIconSize() {
  // The picture is drawn in the screen's own pixels, so that a scaled desktop shows it sharp.
  const int side = static_cast<int>(std::lround(
      QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize) * qApp->devicePixelRatio()));
  return {side, side};
}

std::optional<size_t> QtNotificationArea::ShowPopupMenu(
    const std::vector<platform::MenuEntry>& entries, platform::ScreenPoint) {
  return input_.ShowPopupMenu(entries);
}

void QtNotificationArea::FillMenu(const std::vector<platform::MenuEntry>& entries) {
  if (menu_ == nullptr) return;
  menu_->clear();
  for (size_t i = 0; i < entries.size(); ++i) {
    const platform::MenuEntry& entry = entries[i];
    if (entry.caption == kSeparatorCaption) {
      menu_->addSeparator();
      continue;
    }
    QAction* action = menu_->addAction(QString::fromStdString(entry.caption));
    action->setCheckable(entry.checked);
    action->setChecked(entry.checked);
    action->setEnabled(entry.enabled);
    // Queued: the choice may rebuild the menu, which must not delete the action while it still
    // emits its signal.
    QObject::connect(
        action, &QAction::triggered, menu_,
        [this, i] {
          GuardCallback("Tray menu choice", [this, i] { input_.MenuChosen(i, CursorPos()); });
        },
        Qt::QueuedConnection);
  }
}

}  // namespace dimwell::linux_qt
