// The tray icon on the status notifier protocol, against a stand-in of the desktop's tray host on
// a private session bus (the test runs under dbus-run-session): the item registers with the
// host's watcher, and what the host asks of the item over D-Bus (scroll, activate, the exported
// menu's AboutToShow, GetLayout and clicked events) reaches the program's logic as a notification
// area's listener expects.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QThread>
#include <QVariantMap>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/qt/qt_tray.h"

namespace dimwell::linux_qt {
namespace {

using platform::MenuEntry;
using platform::MouseButton;
using platform::ScreenPoint;

constexpr const char* kWatcherService = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kMenuInterface = "com.canonical.dbusmenu";
constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";
// A bound on every wait for the bus; the answers come in milliseconds.
constexpr qint64 kBusWaitMs = 10000;

// The host's watcher: answers the item's questions and records its registration. It lives on a
// thread of its own, since the item asks it with blocking calls from the GUI thread.
class FakeWatcher final : public QDBusVirtualObject {
 public:
  QString introspect(const QString&) const override { return {}; }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() == "RegisterStatusNotifierItem") {
      std::lock_guard lock(mutex_);
      registered_ = message.arguments().value(0).toString();
      registrar_ = message.service();
      connection.send(message.createReply());
      return true;
    }
    if (message.interface() == kPropertiesInterface && message.member() == "Get") {
      connection.send(message.createReply(
          QVariant::fromValue(QDBusVariant(Property(message.arguments().value(1).toString())))));
      return true;
    }
    if (message.interface() == kPropertiesInterface && message.member() == "GetAll") {
      QVariantMap all;
      for (const char* name :
           {"ProtocolVersion", "IsStatusNotifierHostRegistered", "RegisteredStatusNotifierItems"})
        all.insert(name, Property(name));
      connection.send(message.createReply(all));
      return true;
    }
    return false;
  }

  // The item's bus name, as it registered: the service it gave or, without one, its connection.
  std::optional<QString> ItemService() const {
    std::lock_guard lock(mutex_);
    if (!registered_) return std::nullopt;
    return registered_->startsWith('/') || registered_->isEmpty() ? registrar_ : *registered_;
  }

 private:
  static QVariant Property(const QString& name) {
    if (name == "ProtocolVersion") return 0;
    if (name == "IsStatusNotifierHostRegistered") return true;
    return QStringList();
  }

  mutable std::mutex mutex_;
  std::optional<QString> registered_;
  QString registrar_;
};

// Behaves as the program's logic does towards its notification area.
class LogicStandIn final : public platform::NotificationAreaListener {
 public:
  explicit LogicStandIn(QtNotificationArea& area) : area_(area) {}

  void OnIconMouseMove(ScreenPoint) override { ++moves; }
  void OnWheelOverIcon(int turned) override { notches.push_back(turned); }
  void OnIconMouseUp(MouseButton button, ScreenPoint at) override {
    ups.push_back(button);
    upsAt.push_back(at);
    if (button == MouseButton::Right) chosen.push_back(area_.ShowPopupMenu(menu, at));
  }
  void OnTaskbarCreated() override { ++taskbarCreated; }

  std::vector<MenuEntry> menu = {{"1. Display", true, true},
                                 {"2. Monitor", false, false},
                                 {"-", false, true},
                                 {"Exit", false, true}};
  int moves = 0;
  int taskbarCreated = 0;
  std::vector<int> notches;
  std::vector<MouseButton> ups;
  std::vector<ScreenPoint> upsAt;
  std::vector<std::optional<size_t>> chosen;

 private:
  QtNotificationArea& area_;
};

// Lets the GUI thread take events until `done` holds; false when the bound passed first.
bool PumpUntil(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > kBusWaitMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  return true;
}

// One entry of the exported menu's layout.
struct LayoutItem {
  int id = 0;
  QVariantMap properties;
};

std::vector<LayoutItem> ReadChildren(const QDBusArgument& layout) {
  std::vector<LayoutItem> items;
  int rootId = 0;
  QVariantMap rootProperties;
  layout.beginStructure();
  layout >> rootId >> rootProperties;
  layout.beginArray();
  while (!layout.atEnd()) {
    QDBusVariant child;
    layout >> child;
    const QDBusArgument childArgument = child.variant().value<QDBusArgument>();
    LayoutItem item;
    childArgument.beginStructure();
    childArgument >> item.id >> item.properties;
    childArgument.endStructure();
    items.push_back(item);
  }
  layout.endArray();
  layout.endStructure();
  return items;
}

class QtTrayDbusTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected())
        << "run under dbus-run-session: the test needs a private session bus";
    area_.SetListener(&logic_);
  }
  void TearDown() override {
    area_.SetListener(nullptr);
    if (watcherThread_.isRunning()) {
      host_.unregisterObject(kWatcherPath);
      host_.unregisterService(kWatcherService);
      watcherThread_.quit();
      watcherThread_.wait();
    }
  }

  void StartWatcher() {
    watcher_.moveToThread(&watcherThread_);
    watcherThread_.start();
    ASSERT_TRUE(host_.registerVirtualObject(kWatcherPath, &watcher_));
    ASSERT_TRUE(host_.registerService(kWatcherService));
  }

  // A call of the host to the item, answered while the GUI thread takes events.
  QDBusMessage CallItem(const QString& path, const QString& interface, const QString& method,
                        const QVariantList& arguments) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(*watcher_.ItemService(), path, interface, method);
    call.setArguments(arguments);
    return host_.call(call, QDBus::BlockWithGui, static_cast<int>(kBusWaitMs));
  }

  QString MenuPath() {
    const QDBusMessage reply =
        CallItem(kItemPath, kPropertiesInterface, "Get", {kItemInterface, "Menu"});
    return reply.arguments()
        .value(0)
        .value<QDBusVariant>()
        .variant()
        .value<QDBusObjectPath>()
        .path();
  }

  void AddIconSeenByHost() {
    StartWatcher();
    ASSERT_TRUE(area_.AddIcon(ArgbImage(16, 16)));
    ASSERT_TRUE(PumpUntil([this] { return watcher_.ItemService().has_value(); }))
        << "the item never registered with the watcher";
  }

  QDBusConnection host_ = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "host");
  QThread watcherThread_;
  FakeWatcher watcher_;
  QtNotificationArea area_;
  LogicStandIn logic_{area_};
};

TEST_F(QtTrayDbusTest, HostStartingIsTheTaskbarCreated) {
  StartWatcher();
  EXPECT_TRUE(PumpUntil([this] { return logic_.taskbarCreated == 1; }));
}

TEST_F(QtTrayDbusTest, IconWithoutAnyHostIsRefused) {
  // Qt's offscreen platform has no X11 system tray either.
  EXPECT_FALSE(area_.AddIcon(ArgbImage(16, 16)));
  EXPECT_TRUE(area_.ModifyIcon(ArgbImage(16, 16))) << "the item exists, waiting for a host";
  EXPECT_TRUE(area_.DeleteIcon());
  EXPECT_FALSE(area_.DeleteIcon());
  EXPECT_FALSE(area_.ModifyIcon(ArgbImage(16, 16)));
}

TEST_F(QtTrayDbusTest, HostsScrollsAreWheelNotchesOverTheIcon) {
  AddIconSeenByHost();
  CallItem(kItemPath, kItemInterface, "Scroll", {240, "vertical"});
  CallItem(kItemPath, kItemInterface, "Scroll", {-30, "vertical"});
  CallItem(kItemPath, kItemInterface, "Scroll", {120, "horizontal"});
  // The item emits its signals while it handles the calls, so the answers came after them.
  EXPECT_EQ(logic_.notches, (std::vector<int>{2, -1}));
  EXPECT_EQ(logic_.moves, 0) << "a scroll is no movement over the icon";
}

TEST_F(QtTrayDbusTest, HostsActivationsAreButtonReleases) {
  AddIconSeenByHost();
  CallItem(kItemPath, kItemInterface, "Activate", {300, 5});
  CallItem(kItemPath, kItemInterface, "SecondaryActivate", {301, 6});
  ASSERT_TRUE(PumpUntil([this] { return logic_.ups.size() >= 2; }));
  EXPECT_EQ(logic_.ups, (std::vector<MouseButton>{MouseButton::Left, MouseButton::Middle}));
  EXPECT_EQ(logic_.upsAt, (std::vector<ScreenPoint>{{300, 5}, {301, 6}}));
  EXPECT_EQ(area_.IconRect(), std::nullopt) << "no host tells where the icon is";
}

// xfce4-panel reads the exported menu without calling AboutToShow first: the menu holds the
// program's last built entries at all times, those handed over before the icon was made as well.
TEST_F(QtTrayDbusTest, ExportedMenuHoldsTheBuiltEntriesWithoutAboutToShowAndPlaysBackTheClick) {
  area_.MenuChanged(logic_.menu);
  AddIconSeenByHost();
  const QString menuPath = MenuPath();
  ASSERT_FALSE(menuPath.isEmpty());
  const auto readLayout = [&] {
    const QDBusMessage layout =
        CallItem(menuPath, kMenuInterface, "GetLayout", {0, -1, QStringList()});
    EXPECT_EQ(layout.type(), QDBusMessage::ReplyMessage) << layout.errorMessage().toStdString();
    return ReadChildren(layout.arguments().value(1).value<QDBusArgument>());
  };

  std::vector<LayoutItem> items = readLayout();
  ASSERT_EQ(items.size(), logic_.menu.size());
  EXPECT_EQ(items[0].properties.value("label").toString(), "1. Display");
  EXPECT_EQ(items[0].properties.value("toggle-state").toInt(), 1);
  EXPECT_EQ(items[1].properties.value("enabled", true).toBool(), false);
  EXPECT_EQ(items[2].properties.value("type").toString(), "separator");
  EXPECT_EQ(items[3].properties.value("label").toString(), "Exit");
  EXPECT_TRUE(logic_.ups.empty()) << "reading the menu is no click";

  CallItem(menuPath, kMenuInterface, "Event",
           {items[3].id, "clicked", QVariant::fromValue(QDBusVariant(0)), 0u});
  ASSERT_TRUE(PumpUntil([this] { return logic_.chosen.size() == 1; }));
  EXPECT_EQ(logic_.chosen[0], std::optional<size_t>(3));

  // A rebuilt menu (another screen chosen) is what the host reads next.
  logic_.menu[0].checked = false;
  logic_.menu[1] = {"2. Monitor DELL", true, true};
  area_.MenuChanged(logic_.menu);
  items = readLayout();
  ASSERT_EQ(items.size(), logic_.menu.size());
  EXPECT_EQ(items[0].properties.value("toggle-state", 0).toInt(), 0);
  EXPECT_EQ(items[1].properties.value("label").toString(), "2. Monitor DELL");
  EXPECT_EQ(items[1].properties.value("toggle-state").toInt(), 1);
}

}  // namespace
}  // namespace dimwell::linux_qt
