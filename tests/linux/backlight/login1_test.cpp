// Writing through logind, against the fake logind of fake_login1.cpp on a bus of the test's own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QtCore/QCoreApplication>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "linux/screens/logged.h"
#include "linux/support/fake_sysfs.h"
#include "platform/linux/screens/backlight_panel_screen.h"
#include "private_bus.h"
#include "support/sim_fixture.h"

namespace dimwell::linux_platform {
namespace {

using testing::FakeSysfs;
using testing::Logged;
using testing::MakeEdid;
using testing::PrivateBus;
using Mode = PrivateBus::Login1Mode;

// Checks that a BacklightPanelScreen sends its brightness through logind, when it does so, and
// what it logs when that fails. Login1Laptop joins a fake sysfs panel, a private bus and a screen;
// a test then starts the fake logind in the mode it needs, or leaves the name unowned. A
// percentage set on the screen is converted to the panel's raw range, and the result is checked in
// the fake's call log, in the sysfs files and in the program's log. The WritePath chosen decides
// whether the brightness file is tried before logind.
std::string FileText(const std::filesystem::path& file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The panel of a laptop (intel_backlight, 0..255, at 128) whose writes go to logind on `bus`.
std::unique_ptr<BacklightPanelScreen> PanelScreen(FakeSysfs& sys, std::optional<std::string> bus,
                                                  WritePath path, ServiceLog& log) {
  // Panels are listed from the tree as it stands now, so the connector and backlight must be added
  // before this call. With none found, at(0) throws instead of reading past the end.
  const std::vector<BacklightPanel> panels = ListBacklightPanels(sys.Root());
  EXPECT_EQ(panels.size(), 1u);
  return std::make_unique<BacklightPanelScreen>(
      panels.at(0), std::make_shared<Login1Client>(std::move(bus)), path, log);
}

// The screen logs to f.log, so it is declared last and destroyed first. The default path goes to
// logind even though the brightness file is writable, which keeps a direct write from hiding a
// failed call.
struct Login1Laptop {
  explicit Login1Laptop(WritePath path = WritePath::Login1Only) {
    const auto edp = sys.AddConnector("card1-eDP-1", true, MakeEdid("BOE", 0x0A1B));
    backlight = sys.AddBacklight(edp, "intel_backlight", "raw", "255", 128, 128);
    // Nobody owns logind's name yet at this point; making the screen must not depend on the
    // service being there.
    screen = PanelScreen(sys, bus.Address(), path, f.log);
  }

  bool Set(int32_t percent) { return screen->Write(percent); }
  int64_t Percent() {
    // Lies outside 0 to 100, so a read that never calls back cannot pass for a real percentage.
    int64_t value = -1;
    EXPECT_TRUE(screen->Read([&](BrightnessReading& reading) {
      value = reading.Value();
      return true;
    }));
    return value;
  }

  FakeSysfs sys;
  PrivateBus bus;
  test::SimFixture f;
  std::filesystem::path backlight;
  std::unique_ptr<BacklightPanelScreen> screen;
};

// 30 percent of 255 is 76.5, sent as 77, and 77 of 255 reads back as 30. The call log is
// cumulative, so the last check expects both calls in order.
TEST(Login1, SetBrightnessGoesToTheCallersSession) {
  Login1Laptop laptop;
  laptop.bus.StartLogin1(Mode::Grant, laptop.sys.Root());
  EXPECT_TRUE(laptop.Set(30));
  EXPECT_EQ(laptop.bus.Login1Calls(), "backlight intel_backlight 77\n");
  EXPECT_EQ(FileText(laptop.backlight / "actual_brightness"), "77\n");
  EXPECT_EQ(laptop.Percent(), 30);
  EXPECT_TRUE(laptop.Set(100));
  EXPECT_TRUE(laptop.f.log.Entries().empty());
  EXPECT_EQ(laptop.bus.Login1Calls(),
            "backlight intel_backlight 77\nbacklight intel_backlight 255\n");
}

// Panels share the client and each writes from a worker thread of its own, none of them Qt's.
TEST(Login1, ClientSharedByThreadsCallsFromEachAtOnce) {
  Login1Laptop laptop;
  laptop.bus.StartLogin1(Mode::Grant, laptop.sys.Root());
  Login1Client client(laptop.bus.Address());
  // One slot per thread, sized beforehand, so the workers need no lock, and the slots are read
  // only after both joins. Errors are caught inside the thread because an exception leaving it
  // would end the whole process.
  std::vector<std::string> failures(2);
  std::vector<std::thread> workers;
  for (size_t i = 0; i < 2; ++i) {
    workers.emplace_back([&, i] {
      try {
        client.SetBrightness("intel_backlight", i == 0 ? 77 : 255);
      } catch (const std::exception& error) {
        failures[i] = error.what();
      }
    });
  }
  for (std::thread& worker : workers)
    worker.join();
  EXPECT_EQ(failures, std::vector<std::string>(2));
  const std::string calls = laptop.bus.Login1Calls();
  // Either thread may reach logind first, so both orders count; a lost, doubled or garbled call
  // matches neither.
  EXPECT_TRUE(calls == "backlight intel_backlight 77\nbacklight intel_backlight 255\n" ||
              calls == "backlight intel_backlight 255\nbacklight intel_backlight 77\n")
      << calls;
}

TEST(Login1, RefusalsAndAbsencesAreLoggedWithLogindsText) {
  struct Case {
    const char* label;
    std::optional<Mode> login1;  // none: nobody owns the name
    const char* text;
    const char* calls;
  };
  // The calls column shows how far each case got. A denied request reached SetBrightness and was
  // recorded; without a session, or without the service, the attempt ended earlier and no call was
  // made.
  const Case cases[] = {
      {"access denied", Mode::Deny,
       "logind did not set the brightness: "
       "org.freedesktop.DBus.Error.AccessDenied: Not in an active session",
       "backlight intel_backlight 77\n"},
      {"no session", Mode::NoSession,
       "could not learn the session from logind: "
       "org.freedesktop.login1.NoSuchSession: Caller does not belong to any session",
       ""},
      {"service missing", std::nullopt,
       "could not learn the session from logind: org.freedesktop.DBus.Error.ServiceUnknown: ", ""},
  };
  for (const Case& c : cases) {
    Login1Laptop laptop;
    if (c.login1) laptop.bus.StartLogin1(*c.login1, laptop.sys.Root());
    EXPECT_FALSE(laptop.Set(30)) << c.label;
    const std::vector<std::string> lines = Logged(laptop.f.log);
    ASSERT_EQ(lines.size(), 1u) << c.label;
    // Only the start is compared, since the wording after the D-Bus error name ServiceUnknown is
    // the bus daemon's own.
    EXPECT_TRUE(lines[0].starts_with("] Backlight intel_backlight: " + std::string(c.text)))
        << c.label << ": " << lines[0];
    EXPECT_EQ(laptop.bus.Login1Calls(), c.calls) << c.label;
    // Still the text the fake sysfs put there, newline included: a failed call must not fall back
    // to writing the file under Login1Only.
    EXPECT_EQ(FileText(laptop.backlight / "brightness"), "128\n") << c.label;
  }
}

TEST(Login1, BusThatCannotBeReachedIsLogged) {
  FakeSysfs sys;
  const auto edp = sys.AddConnector("card1-eDP-1", true, MakeEdid("BOE", 0x0A1B));
  sys.AddBacklight(edp, "intel_backlight", "raw", "255", 128);
  // A socket path inside the fake tree where nothing was created, so connecting fails without
  // touching a real bus.
  const auto missing = sys.Root() / "no-bus";
  test::SimFixture f;
  const auto screen =
      PanelScreen(sys, "unix:path=" + missing.string(), WritePath::Login1Only, f.log);
  EXPECT_FALSE(screen->Write(30));
  const std::vector<std::string> lines = Logged(f.log);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].starts_with("] Backlight intel_backlight: could not reach the system bus: "))
      << lines[0];
}

TEST(Login1, FileThisUserMayNotWriteGoesToLogind) {
  // Permissions do not bind root, whose own write would succeed.
  if (geteuid() == 0) GTEST_SKIP() << "runs as root";
  // FileFirst tries the brightness file, and only the refusal caused by the read-only permission
  // below sends the value on to logind.
  Login1Laptop laptop(WritePath::FileFirst);
  laptop.bus.StartLogin1(Mode::Grant, laptop.sys.Root());
  std::filesystem::permissions(laptop.backlight / "brightness", std::filesystem::perms::owner_read);
  EXPECT_TRUE(laptop.Set(30));
  EXPECT_EQ(laptop.bus.Login1Calls(), "backlight intel_backlight 77\n");
}

// logind is running and would grant the request, so an empty call log means it was not asked. The
// file holds 77 without a newline, as the program's own write leaves it.
TEST(Login1, WritableFileNeedsNoLogind) {
  Login1Laptop laptop(WritePath::FileFirst);
  laptop.bus.StartLogin1(Mode::Grant, laptop.sys.Root());
  EXPECT_TRUE(laptop.Set(30));
  EXPECT_EQ(laptop.bus.Login1Calls(), "");
  EXPECT_EQ(FileText(laptop.backlight / "brightness"), "77");
}

}  // namespace
}  // namespace dimwell::linux_platform

// QtDBus and QProcess want the application object of the process.
int main(int argc, char** argv) {
  // Lives until every test has finished, so the processes a PrivateBus owns are also stopped while
  // it exists.
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
