#include "platform/linux/qt/qt_tray.h"

#include <KStatusNotifierItem>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QEvent>
#include <QFile>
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

#include "core/error_policy.h"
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

// The service log's line while the program runs, else a line on the standard error.
void Log(std::string_view text) {
  if (ServiceLog* log = LastResortLog::Current()) {
    log->Write("] ", std::string(text));
  } else {
    ReportToStderr(text);
  }
}

// KStatusNotifierItem shows its icon in the X11 system tray as it is made, before it can be given
// a picture, and Qt warns of the empty icon; the picture follows at once. While an item is made,
// that one warning is left out and every other message goes on as usual.
class QuietEmptyTrayIconWarning {
 public:
  QuietEmptyTrayIconWarning() : previous_(qInstallMessageHandler(&Handle)) {
    previousHandler = previous_;
  }
  ~QuietEmptyTrayIconWarning() { qInstallMessageHandler(previous_); }
  QuietEmptyTrayIconWarning(const QuietEmptyTrayIconWarning&) = delete;
  QuietEmptyTrayIconWarning& operator=(const QuietEmptyTrayIconWarning&) = delete;

 private:
  static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message == QLatin1String("QSystemTrayIcon::setVisible: No Icon set")) return;
    if (previousHandler != nullptr) {
      previousHandler(type, context, message);
    } else {
      std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    }
  }

  static inline QtMessageHandler previousHandler = nullptr;
  QtMessageHandler previous_;
};

// The command line of the process behind a bus name, its arguments separated by NUL; empty when
// it cannot be read.
std::string CommandLineOf(const QString& busName) {
  const QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
  if (bus == nullptr || busName.isEmpty()) return {};
  const QDBusReply<uint> pid = bus->servicePid(busName);
  if (!pid.isValid()) return {};
  QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid.value()));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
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

QtNotificationArea::QtNotificationArea()
    : input_([this](const std::vector<platform::MenuEntry>& entries) { FillMenu(entries); },
             ReportToStderr),
      watcher_(kWatcherService, QDBusConnection::sessionBus(),
               QDBusServiceWatcher::WatchForRegistration),
      doubleClicks_([this] { input_.ButtonUp(platform::MouseButton::Left, CursorPos()); }),
      x11Tray_([this] { TrayStarted(); }) {
  QObject::connect(&watcher_, &QDBusServiceWatcher::serviceRegistered,
                   [this] { GuardCallback("Tray host start", [this] { TrayStarted(); }); });
}

void QtNotificationArea::TrayStarted() {
  toldNoTray_ = false;
  if (listener_ != nullptr) listener_->OnTaskbarCreated();
}

QtNotificationArea::~QtNotificationArea() = default;

void QtNotificationArea::SetListener(platform::NotificationAreaListener* listener) {
  listener_ = listener;
  input_.SetListener(listener);
}

bool QtNotificationArea::HostAvailable() const {
  const QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
  const bool watcher = bus != nullptr && bus->isServiceRegistered(kWatcherService).value();
  return watcher || x11Tray_.TrayPresent() || QSystemTrayIcon::isSystemTrayAvailable();
}

WheelConvention QtNotificationArea::HostConvention() {
  const QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
  const QString owner = bus != nullptr ? bus->serviceOwner(kWatcherService).value() : QString();
  // Without a watcher the scroll is the item's own icon's in the X11 tray: Qt's wheel delta.
  if (owner.isEmpty()) return WheelConvention::AwayIsPositive;
  if (owner != conventionOwner_) {
    conventionOwner_ = owner;
    convention_ = ConventionOfHost(CommandLineOf(owner));
  }
  return convention_;
}

void QtNotificationArea::ConnectItem() {
  KStatusNotifierItem& item = *item_;
  QObject::connect(&item, &KStatusNotifierItem::scrollRequested,
                   [this](int delta, Qt::Orientation orientation) {
                     if (orientation != Qt::Vertical) return;
                     GuardCallback("Tray icon wheel", [this, delta] {
                       input_.Wheel(NotchesAwayFromUser(delta, HostConvention()));
                     });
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
}

platform::ScreenPoint QtNotificationArea::HostPoint(const QPoint& at) {
  // Hosts that do not know where the click was (the legacy tray, some panels) send (0, 0).
  return at.isNull() ? CursorPos() : ToScreenPoint(at);
}

void QtNotificationArea::MakeItem() {
  {
    const QuietEmptyTrayIconWarning quiet;
    item_ = std::make_unique<KStatusNotifierItem>(kItemId);
  }
  item_->setTitle(kTitle);
  item_->setCategory(KStatusNotifierItem::Hardware);
  item_->setStandardActionsEnabled(false);
  // Active: shown at all times, not folded away among the host's passive items.
  item_->setStatus(KStatusNotifierItem::Active);
  // The item takes the menu over and deletes it with itself.
  menu_ = new QMenu();
  item_->setContextMenu(menu_);
  FillMenu(input_.Shown());
  ConnectItem();
}

bool QtNotificationArea::AddIcon(const ArgbImage& image) {
  const bool host = HostAvailable();
  // An item made without a tray never finds an X11 tray that starts later: it is made anew.
  if (item_ && itemWithoutHost_ && host) DeleteIcon();
  if (!item_) {
    MakeItem();
    itemWithoutHost_ = !host;
  }
  item_->setIconByPixmap(ToIcon(image));
  if (!host && !toldNoTray_) {
    toldNoTray_ = true;
    Log("No system tray and no status notifier host yet: the icon appears when one starts.");
  }
  return host;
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
  itemWithoutHost_ = false;
  return true;
}

std::optional<platform::ScreenRect> QtNotificationArea::IconRect() {
  return std::nullopt;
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

void QtNotificationArea::MenuChanged(const std::vector<platform::MenuEntry>& entries) {
  input_.MenuChanged(entries);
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
