// The Linux notices that the screens may have changed: device events through the socket notifier
// udev's monitor uses, logind's resume on a private bus, and the real udev monitor where the
// system lets one be made.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "linux/backlight/private_bus.h"
#include "linux/changes/fake_device_events.h"
#include "platform/linux/changes/linux_screen_changes.h"
#include "platform/linux/changes/udev_device_events.h"

namespace dimwell::linux_platform {
namespace {

using testing::FakeDeviceEvents;
using testing::PrivateBus;

// Generous for a shared machine; a wait that ends early on success costs nothing.
constexpr int kWaitMs = 10000;

// Runs the loop until `done` holds or `ms` pass; whether it holds. The loop runs one pass at a
// time, so a test sees what a single wake-up of the notifier did.
bool RunUntil(const std::function<bool()>& done, int ms = kWaitMs) {
  QTimer tick;
  tick.start(20);
  QElapsedTimer elapsed;
  elapsed.start();
  while (!done()) {
    if (elapsed.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

// Runs the loop for `ms`, for what must not come.
void RunFor(int ms) {
  RunUntil([] { return false; }, ms);
}

// A connection that reaches no bus: the system without one.
QDBusConnection NoBus() {
  return QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/dimwell-no-bus"),
                                       QStringLiteral("dimwell-no-bus"));
}

DeviceEvent Event(std::string subsystem, std::string action,
                  std::map<std::string, std::string> properties = {}) {
  return DeviceEvent{std::move(subsystem), std::move(action), std::move(properties)};
}

// The screen changes over a fake device source, counting notices; the bus is none.
struct FedChanges {
  FedChanges() {
    auto source = std::make_unique<FakeDeviceEvents>();
    fake = source.get();
    changes = std::make_unique<LinuxScreenChanges>(std::move(source), NoBus());
    changes->SetOnNotice([this] { ++notices; });
  }
  // Feeds `events` and runs the loop until the changes read them all and found the source empty.
  void FeedAndRead(const std::vector<DeviceEvent>& events) {
    const int emptyReads = fake->EmptyReads();
    fake->Feed(events);
    ASSERT_TRUE(RunUntil([&] { return fake->Waiting() == 0 && fake->EmptyReads() > emptyReads; }))
        << fake->Waiting() << " events never read";
  }

  FakeDeviceEvents* fake = nullptr;
  std::unique_ptr<LinuxScreenChanges> changes;
  int notices = 0;
};

TEST(ScreenChangesDevices, EventsThatMayChangeTheScreensAreNotices) {
  struct Case {
    const char* label;
    DeviceEvent event;
    int notices;
  };
  const Case cases[] = {
      {"connector hotplug on the card", Event("drm", "change", {{"HOTPLUG", "1"}}), 1},
      {"hotplug naming its connector",
       Event("drm", "change", {{"HOTPLUG", "1"}, {"CONNECTOR", "95"}, {"PROPERTY", "96"}}), 1},
      {"connector added", Event("drm", "add", {{"DEVTYPE", "drm_connector"}}), 1},
      {"connector removed", Event("drm", "remove", {{"DEVTYPE", "drm_connector"}}), 1},
      {"card added (USB graphics)", Event("drm", "add", {{"DEVTYPE", "drm_minor"}}), 1},
      {"backlight added", Event("backlight", "add"), 1},
      {"backlight removed", Event("backlight", "remove"), 1},
      {"brightness written", Event("backlight", "change"), 0},
      {"card change without hotplug", Event("drm", "change", {{"LEASE", "1"}}), 0},
      {"hotplug other than 1", Event("drm", "change", {{"HOTPLUG", "0"}}), 0},
      {"drm bind", Event("drm", "bind"), 0},
      {"i2c bus added", Event("i2c", "add"), 0},
      {"input hotplug", Event("input", "change", {{"HOTPLUG", "1"}}), 0},
      {"no subsystem", Event("", "add"), 0},
  };
  for (const Case& c : cases) {
    FedChanges fed;
    fed.FeedAndRead({c.event});
    EXPECT_EQ(fed.notices, c.notices) << c.label;
  }
}

TEST(ScreenChangesDevices, EveryWaitingEventIsReadAtOneWakeUpEachItsOwnNotice) {
  FedChanges fed;
  fed.fake->Feed({Event("drm", "add"), Event("backlight", "change"), Event("drm", "add"),
                  Event("drm", "change", {{"HOTPLUG", "1"}}), Event("backlight", "add")});
  ASSERT_TRUE(RunUntil([&] { return fed.notices > 0; }));
  // One wake-up of the notifier: reading one event per wake-up would show a single notice here.
  EXPECT_EQ(fed.notices, 4);
  EXPECT_EQ(fed.fake->Waiting(), 0u);
  // Nothing more comes of the same burst.
  RunFor(100);
  EXPECT_EQ(fed.notices, 4);
}

TEST(ScreenChangesDevices, EmptyFunctionStopsTheNoticesAndANewOneHearsTheNext) {
  FedChanges fed;
  fed.FeedAndRead({Event("drm", "add")});
  EXPECT_EQ(fed.notices, 1);

  fed.changes->SetOnNotice({});
  fed.FeedAndRead({Event("drm", "remove"), Event("backlight", "add")});
  EXPECT_EQ(fed.notices, 1);

  int later = 0;
  fed.changes->SetOnNotice([&] { ++later; });
  fed.FeedAndRead({Event("backlight", "remove")});
  EXPECT_EQ(later, 1);
  EXPECT_EQ(fed.notices, 1);
}

TEST(ScreenChangesDevices, NoticeThatStopsTheNoticesHearsNoneOfTheBurstsRest) {
  FedChanges fed;
  std::string heard;
  fed.changes->SetOnNotice([&] {
    heard += "first ";
    // Replacing the running function must not destroy it under itself.
    fed.changes->SetOnNotice({});
  });
  fed.FeedAndRead({Event("drm", "add"), Event("drm", "add"), Event("backlight", "add")});
  EXPECT_EQ(heard, "first ");
}

// What the notice throws is the guard's to log; the events behind it are still heard.
TEST(ScreenChangesDevices, NoticeThatThrowsLeavesTheSourceHeard) {
  FedChanges fed;
  int calls = 0;
  fed.changes->SetOnNotice([&] {
    if (++calls == 1) throw std::runtime_error("the program failed");
  });
  fed.FeedAndRead({Event("drm", "add"), Event("backlight", "add")});
  fed.FeedAndRead({Event("backlight", "remove")});
  EXPECT_EQ(calls, 3);
}

class ScreenChangesLogind : public ::testing::Test {
 protected:
  void SetUp() override {
    logind_ = QDBusConnection::connectToBus(QString::fromStdString(bus_.Address()), kLogindName);
    ASSERT_TRUE(logind_.isConnected());
    ASSERT_TRUE(logind_.registerService(QStringLiteral("org.freedesktop.login1")));
    program_ = QDBusConnection::connectToBus(QString::fromStdString(bus_.Address()), kProgramName);
    ASSERT_TRUE(program_.isConnected());
  }
  void TearDown() override {
    QDBusConnection::disconnectFromBus(kProgramName);
    QDBusConnection::disconnectFromBus(kLogindName);
    QDBusConnection::disconnectFromBus(kImpostorName);
  }

  static void PrepareForSleep(QDBusConnection& from, bool start) {
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
        QStringLiteral("PrepareForSleep"));
    signal << start;
    ASSERT_TRUE(from.send(signal));
  }

  const QString kLogindName = QStringLiteral("test-logind");
  const QString kProgramName = QStringLiteral("test-program");
  const QString kImpostorName = QStringLiteral("test-impostor");
  PrivateBus bus_;
  QDBusConnection logind_{QString()};
  QDBusConnection program_{QString()};
};

TEST_F(ScreenChangesLogind, ResumeIsANoticeAndGoingToSleepIsNone) {
  LinuxScreenChanges changes(nullptr, program_);
  int notices = 0;
  changes.SetOnNotice([&] { ++notices; });

  PrepareForSleep(logind_, true);
  PrepareForSleep(logind_, false);
  ASSERT_TRUE(RunUntil([&] { return notices > 0; }));
  // The bus keeps one sender's order: going to sleep came first and gave none.
  EXPECT_EQ(notices, 1);

  PrepareForSleep(logind_, true);
  PrepareForSleep(logind_, false);
  ASSERT_TRUE(RunUntil([&] { return notices > 1; }));
  EXPECT_EQ(notices, 2);
}

TEST_F(ScreenChangesLogind, ResumeSentByAnotherClientIsNone) {
  LinuxScreenChanges changes(nullptr, program_);
  int notices = 0;
  changes.SetOnNotice([&] { ++notices; });

  QDBusConnection impostor =
      QDBusConnection::connectToBus(QString::fromStdString(bus_.Address()), kImpostorName);
  ASSERT_TRUE(impostor.isConnected());
  PrepareForSleep(impostor, false);
  // The bus answers the impostor only after it passed the signal on: logind's comes after it.
  const QDBusMessage ping = impostor.call(QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
  ASSERT_EQ(ping.type(), QDBusMessage::ReplyMessage) << ping.errorMessage().toStdString();
  PrepareForSleep(logind_, false);
  ASSERT_TRUE(RunUntil([&] { return notices > 0; }));
  RunFor(100);
  EXPECT_EQ(notices, 1);
}

TEST_F(ScreenChangesLogind, BothSourcesSpeakAndEachIsHeardWithoutTheOther) {
  auto source = std::make_unique<FakeDeviceEvents>();
  FakeDeviceEvents* fake = source.get();
  LinuxScreenChanges both(std::move(source), program_);
  std::string heard;
  both.SetOnNotice([&] { heard += "n"; });
  fake->Feed({Event("backlight", "add")});
  PrepareForSleep(logind_, false);
  ASSERT_TRUE(RunUntil([&] { return heard == "nn"; })) << heard;

  // No bus: the devices still speak.
  FedChanges devicesOnly;
  devicesOnly.FeedAndRead({Event("drm", "change", {{"HOTPLUG", "1"}})});
  EXPECT_EQ(devicesOnly.notices, 1);

  // No device source: logind still speaks.
  LinuxScreenChanges logindOnly(nullptr, program_);
  int notices = 0;
  logindOnly.SetOnNotice([&] { ++notices; });
  PrepareForSleep(logind_, false);
  ASSERT_TRUE(RunUntil([&] { return notices > 0; }));
}

TEST(ScreenChangesNoSources, NothingToHearIsNoError) {
  LinuxScreenChanges changes(nullptr, NoBus());
  int notices = 0;
  changes.SetOnNotice([&] { ++notices; });
  RunFor(50);
  changes.SetOnNotice({});
  EXPECT_EQ(notices, 0);
}

// The real monitor: whether the system lets one be made depends on it (a container may refuse the
// netlink socket, or have no udev daemon to send), and no hotplug can be caused here; what must
// hold anywhere is that making it and listening does not fail, and that nothing is heard unasked.
TEST(UdevDeviceEvents, RealMonitorOpensWhereAllowedAndHearsNothingUnasked) {
  std::unique_ptr<UdevDeviceEvents> udev = UdevDeviceEvents::Open();
  std::cout << "udev monitor " << (udev ? "opened" : "not allowed here") << "\n";
  if (udev) {
    EXPECT_GE(udev->Fd(), 0);
  }
  LinuxScreenChanges changes(std::move(udev), NoBus());
  int notices = 0;
  changes.SetOnNotice([&] { ++notices; });
  RunFor(200);
  EXPECT_EQ(notices, 0);
}

}  // namespace
}  // namespace dimwell::linux_platform

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
