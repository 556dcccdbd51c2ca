// Writing through logind, against the fake logind of fake_login1.cpp on a bus of the test's own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QtCore/QCoreApplication>
#include <filesystem>
#include <fstream>
#include <string>

#include "linux/support/fake_sysfs.h"
#include "platform/linux/backlight/linux_wmi.h"
#include "private_bus.h"

namespace dimwell::linux_platform {
namespace {

using platform::WmiObject;
using platform::WmiScriptError;
using testing::FakeSysfs;
using testing::MakeEdid;
using testing::PrivateBus;
using Mode = PrivateBus::Login1Mode;

constexpr std::string_view kBrightnessQuery =
    "SELECT * FROM WmiMonitorBrightness Where Active=True";
constexpr std::string_view kMethodsQuery =
    "SELECT * FROM WmiMonitorBrightnessMethods Where Active=True";

std::string FileText(const std::filesystem::path& file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A laptop panel (intel_backlight, 0..255, at 128) whose writes go to logind on a private bus.
struct Login1Laptop {
  explicit Login1Laptop(WritePath path = WritePath::Login1Only)
      : wmi({.sysRoot = sys.Root(), .busAddress = bus.Address(), .writePath = path}) {
    const auto edp = sys.AddConnector("card1-eDP-1", true, MakeEdid("BOE", 0x0A1B));
    backlight = sys.AddBacklight(edp, "intel_backlight", "raw", "255", 128, 128);
  }

  std::unique_ptr<WmiObject> First(std::string_view query) {
    return wmi.Connect(".", "root\\WMI")->ExecQuery(query)->Next();
  }
  Variant Set(int32_t percent) {
    const auto methods = First(kMethodsQuery);
    EXPECT_TRUE(methods);
    return methods->Invoke("WmiSetBrightness", {Variant(3), Variant(percent)});
  }

  FakeSysfs sys;
  PrivateBus bus;
  LinuxWmi wmi;
  std::filesystem::path backlight;
};

TEST(Login1, SetBrightnessGoesToTheCallersSession) {
  Login1Laptop laptop;
  laptop.bus.StartLogin1(Mode::Grant, laptop.sys.Root());
  EXPECT_TRUE(laptop.Set(30).IsEmpty());
  EXPECT_EQ(laptop.bus.Login1Calls(), "backlight intel_backlight 77\n");
  EXPECT_EQ(FileText(laptop.backlight / "actual_brightness"), "77\n");
  EXPECT_EQ(laptop.First(kBrightnessQuery)->Get("CurrentBrightness").ToInt(), 30);
  laptop.Set(100);
  EXPECT_EQ(laptop.bus.Login1Calls(),
            "backlight intel_backlight 77\nbacklight intel_backlight 255\n");
}

TEST(Login1, RefusalsAndAbsencesBecomeScriptingErrors) {
  struct Case {
    const char* label;
    std::optional<Mode> login1;  // none: nobody owns the name
    const char* text;
    const char* calls;
  };
  const Case cases[] = {
      {"access denied", Mode::Deny,
       "logind did not set the brightness of intel_backlight: "
       "org.freedesktop.DBus.Error.AccessDenied: Not in an active session",
       "backlight intel_backlight 77\n"},
      {"no session", Mode::NoSession,
       "Could not learn the session from logind: "
       "org.freedesktop.login1.NoSuchSession: Caller does not belong to any session",
       ""},
      {"service missing", std::nullopt,
       "Could not learn the session from logind: org.freedesktop.DBus.Error.ServiceUnknown: ", ""},
  };
  for (const Case& c : cases) {
    Login1Laptop laptop;
    if (c.login1) laptop.bus.StartLogin1(*c.login1, laptop.sys.Root());
    try {
      laptop.Set(30);
      ADD_FAILURE() << c.label << ": no error";
    } catch (const WmiScriptError& error) {
      EXPECT_TRUE(std::string(error.Description()).starts_with(c.text))
          << c.label << ": " << error.Description();
    }
    EXPECT_EQ(laptop.bus.Login1Calls(), c.calls) << c.label;
    EXPECT_EQ(FileText(laptop.backlight / "brightness"), "128\n") << c.label;
  }
}

TEST(Login1, BusThatCannotBeReachedIsAScriptingError) {
  FakeSysfs sys;
  const auto edp = sys.AddConnector("card1-eDP-1", true, MakeEdid("BOE", 0x0A1B));
  sys.AddBacklight(edp, "intel_backlight", "raw", "255", 128);
  const auto missing = sys.Root() / "no-bus";
  LinuxWmi wmi({.sysRoot = sys.Root(),
                .busAddress = "unix:path=" + missing.string(),
                .writePath = WritePath::Login1Only});
  const auto methods = wmi.Connect(".", "root\\WMI")->ExecQuery(kMethodsQuery)->Next();
  ASSERT_TRUE(methods);
  try {
    methods->Invoke("WmiSetBrightness", {Variant(3), Variant(30)});
    ADD_FAILURE() << "no error";
  } catch (const WmiScriptError& error) {
    EXPECT_TRUE(std::string(error.Description()).starts_with("Could not reach the system bus: "))
        << error.Description();
  }
}

TEST(Login1, FileThisUserMayNotWriteGoesToLogind) {
  // Permissions do not bind root, whose own write would succeed.
  if (geteuid() == 0) GTEST_SKIP() << "runs as root";
  Login1Laptop laptop(WritePath::FileFirst);
  laptop.bus.StartLogin1(Mode::Grant, laptop.sys.Root());
  std::filesystem::permissions(laptop.backlight / "brightness", std::filesystem::perms::owner_read);
  laptop.Set(30);
  EXPECT_EQ(laptop.bus.Login1Calls(), "backlight intel_backlight 77\n");
}

TEST(Login1, WritableFileNeedsNoLogind) {
  Login1Laptop laptop(WritePath::FileFirst);
  laptop.bus.StartLogin1(Mode::Grant, laptop.sys.Root());
  laptop.Set(30);
  EXPECT_EQ(laptop.bus.Login1Calls(), "");
  EXPECT_EQ(FileText(laptop.backlight / "brightness"), "77");
}

}  // namespace
}  // namespace dimwell::linux_platform

// QtDBus and QProcess want the application object of the process.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
