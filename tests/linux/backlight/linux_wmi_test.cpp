/*
 * Exercises LinuxWmi, which answers WMI-style calls about monitors from a sysfs tree. A test
 * builds a fake tree, connects to the namespace root\WMI, runs a query and takes objects from the
 * result with Next, then reads properties with Get or changes the brightness with Invoke.
 * Brightness crosses this interface in percent while the files hold raw values, so the tests look
 * at both sides. They also separate two kinds of error: WmiScriptError with a description, and
 * WmiFailure for members or argument lists an object does not accept.
 */
#include "platform/linux/backlight/linux_wmi.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "linux/support/fake_sysfs.h"

namespace dimwell::linux_platform {
namespace {

using platform::ServiceState;
using platform::WmiFailure;
using platform::WmiObject;
using platform::WmiScriptError;
using testing::FakeSysfs;
using testing::MakeEdid;

constexpr std::string_view kIdQuery = "SELECT * FROM WmiMonitorID Where Active=True";
constexpr std::string_view kBrightnessQuery =
    "SELECT * FROM WmiMonitorBrightness Where Active=True";
constexpr std::string_view kMethodsQuery =
    "SELECT * FROM WmiMonitorBrightnessMethods Where Active=True";
// Expected from all three classes for the same panel, which lets a caller pair an identity with
// its brightness and methods objects.
constexpr std::string_view kInstanceName = "DISPLAY\\BOE0A1B\\card1-eDP-1";
// How WMI's scripting objects type a uint8[] property.
constexpr uint16_t kByteArray = varArray | 17;

// Returns the content unchanged, line end included, and an empty string if the file cannot be
// opened. The line end matters: the tree starts with "128\n", while LinuxWmi writes its numbers
// without one.
std::string FileText(const std::filesystem::path& file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A laptop with one panel: intel_backlight, range 0..255, at 128 (50 %).
struct Laptop {
  // The members are initialised before this body runs, so wmi already exists when the panel is
  // added. That works because the tree is read by the later calls and not kept from construction.
  Laptop() {
    const auto edp = sys.AddConnector("card1-eDP-1", true, MakeEdid("BOE", 0x0A1B));
    backlight = sys.AddBacklight(edp, "intel_backlight", "raw", "255", 128);
  }

  // The objects `query` lists, all fetched.
  std::vector<std::unique_ptr<WmiObject>> Query(std::string_view query) {
    // Session and result set end with this function while the objects are handed out, so an object
    // must remain usable without either.
    const auto session = wmi.Connect(".", "root\\WMI");
    const auto objects = session->ExecQuery(query);
    std::vector<std::unique_ptr<WmiObject>> listed;
    // A null pointer from Next marks the end of the results.
    while (auto object = objects->Next())
      listed.push_back(std::move(object));
    return listed;
  }
  std::unique_ptr<WmiObject> Only(std::string_view query) {
    auto listed = Query(query);
    // A wrong count is recorded without stopping the test. An empty result yields null, which is
    // why callers assert the pointer before using it.
    EXPECT_EQ(listed.size(), 1u) << query;
    return listed.empty() ? nullptr : std::move(listed.front());
  }

  // Must stay declared above wmi, whose initialiser calls sys.Root().
  FakeSysfs sys;
  std::filesystem::path backlight;
  LinuxWmi wmi{{.sysRoot = sys.Root()}};
};

TEST(LinuxWmi, ServiceRunsWhileTheBacklightClassCanBeListed) {
  FakeSysfs sys;
  LinuxWmi wmi({.sysRoot = sys.Root()});
  // The same LinuxWmi is asked before and after the directory appears, so the state has to be
  // looked up at each call.
  EXPECT_EQ(wmi.QueryServiceState("winmgmt"), ServiceState::NotRunning);
  std::filesystem::create_directories(sys.Root() / "class/backlight");
  EXPECT_EQ(wmi.QueryServiceState("winmgmt"), ServiceState::Running);
  EXPECT_EQ(wmi.QueryServiceState("WinMgmt"), ServiceState::Running);
  // An unknown service gives no state at all, which differs from NotRunning. Names are compared
  // without regard to case.
  EXPECT_EQ(wmi.QueryServiceState("spooler"), std::nullopt);
}

TEST(LinuxWmi, ConnectsToTheLocalMonitorNamespaceOnly) {
  Laptop laptop;
  // The dot means the local machine, and the namespace is matched in any case. Another host or
  // namespace is refused on connecting, before a query can be made.
  EXPECT_NO_THROW(laptop.wmi.Connect(".", "ROOT\\wmi"));
  EXPECT_THROW(laptop.wmi.Connect("server", "root\\WMI"), WmiScriptError);
  EXPECT_THROW(laptop.wmi.Connect(".", "root\\cimv2"), WmiScriptError);
}

TEST(LinuxWmi, AnswersTheMonitorClassesAndRefusesOtherQueries) {
  struct Case {
    std::string_view query;
    const char* error;  // null: the panel is listed
  };
  // Keywords and class names match in any case, extra blanks and tabs are skipped, and the Where
  // clause may be left out, but if present it must ask for Active=True. A well-formed query for an
  // unsupported class is told apart from a malformed one by its description, whose trailing space
  // is part of the comparison.
  const Case cases[] = {
      {kIdQuery, nullptr},
      {kBrightnessQuery, nullptr},
      {kMethodsQuery, nullptr},
      {"select * from wmimonitorbrightness where active=true", nullptr},
      {"SELECT * FROM WmiMonitorBrightness", nullptr},
      {"  SELECT  *\tFROM WmiMonitorID  Where Active=True ", nullptr},
      {"SELECT * FROM Win32_DesktopMonitor", "Invalid class "},
      {"SELECT * FROM WmiMonitorBasicDisplayParams Where Active=True", "Invalid class "},
      {"SELECT InstanceName FROM WmiMonitorID", "Invalid query "},
      {"SELECT * FROM WmiMonitorID Where Active=False", "Invalid query "},
      {"SELECT * FROM WmiMonitorID Where", "Invalid query "},
      {"SELECT * FROM", "Invalid query "},
      {"", "Invalid query "},
  };
  Laptop laptop;
  for (const Case& c : cases) {
    if (!c.error) {
      const auto listed = laptop.Query(c.query);
      ASSERT_EQ(listed.size(), 1u) << c.query;
      EXPECT_EQ(listed[0]->Get("InstanceName").ToString(), kInstanceName) << c.query;
      EXPECT_EQ(listed[0]->Get("Active"), Variant(true));
      continue;
    }
    // A plain try block instead of EXPECT_THROW, because the description has to be compared as
    // well.
    try {
      laptop.Query(c.query);
      ADD_FAILURE() << "accepted " << c.query;
    } catch (const WmiScriptError& error) {
      EXPECT_STREQ(error.Description(), c.error) << c.query;
    }
  }
}

TEST(LinuxWmi, IdentityPropertiesAsWmiTypesThem) {
  Laptop laptop;
  const auto monitor = laptop.Only(kIdQuery);
  ASSERT_TRUE(monitor);
  const Variant instance = monitor->Get("InstanceName");
  EXPECT_EQ(instance.Type(), varUString);
  EXPECT_EQ(instance.ToString(), kInstanceName);

  // Builds the expected array: one 32-bit integer per character, filled with zeros to a fixed
  // size. For "BOE" and 16 that is 66, 79, 69 and thirteen zeros.
  const auto codes = [](std::string_view text, size_t size) {
    std::vector<Variant> items;
    for (char c : text)
      items.emplace_back(int32_t{c});
    items.resize(size, Variant(int32_t{0}));
    return Variant::Array(std::move(items), varInteger);
  };
  const Variant maker = monitor->Get("ManufacturerName");
  EXPECT_EQ(maker.Type(), varArray | varInteger);
  EXPECT_EQ(maker, codes("BOE", 16));
  EXPECT_EQ(monitor->Get("ProductCodeID"), codes("0A1B", 16));
  // The name is reported as empty: thirteen zeros here and a length of 0 below.
  EXPECT_EQ(monitor->Get("UserFriendlyName"), codes("", 13));
  const Variant nameLength = monitor->Get("UserFriendlyNameLength");
  EXPECT_EQ(nameLength.Type(), varInteger);
  EXPECT_EQ(nameLength.ToInt(), 0);
  // A property of a different monitor class is a failure, not an empty value.
  EXPECT_THROW(monitor->Get("CurrentBrightness"), WmiFailure);
}

TEST(LinuxWmi, BrightnessInPercentReadAgainAtEveryGet) {
  Laptop laptop;
  const auto panel = laptop.Only(kBrightnessQuery);
  ASSERT_TRUE(panel);
  const Variant current = panel->Get("CurrentBrightness");
  EXPECT_EQ(current.Type(), varInteger);
  // 128 of 255 is 50.2 percent.
  EXPECT_EQ(current.ToInt(), 50);
  // The brightness keys change the panel behind the program's back.
  laptop.sys.Write(laptop.backlight / "brightness", "255\n");
  EXPECT_EQ(panel->Get("CurrentBrightness").ToInt(), 100);
  // Text that is no number must raise an error rather than repeat the 100 read before.
  laptop.sys.Write(laptop.backlight / "brightness", "gone\n");
  EXPECT_THROW(panel->Get("CurrentBrightness"), WmiScriptError);

  // The levels depend on the panel's range alone, so they are still available while the current
  // value is unreadable. A range of 255 is fine enough for all 101 percent values.
  const Variant level = panel->Get("Level");
  EXPECT_EQ(level.Type(), kByteArray);
  const VariantArray* levels = level.AsArray();
  ASSERT_NE(levels, nullptr);
  ASSERT_EQ(levels->items.size(), 101u);
  for (int32_t percent = 0; percent <= 100; ++percent)
    EXPECT_EQ(levels->items[static_cast<size_t>(percent)], Variant(percent));
  EXPECT_THROW(panel->Get("ManufacturerName"), WmiFailure);
  // The method belongs to the methods class, so this object refuses it even with valid arguments.
  EXPECT_THROW(panel->Invoke("WmiSetBrightness", {Variant(3), Variant(40)}), WmiFailure);
}

TEST(LinuxWmi, CoarsePanelListsOnlyTheLevelsItCanHold) {
  FakeSysfs sys;
  const auto edp = sys.AddConnector("card1-eDP-1", true, MakeEdid("BOE", 0x0A1B));
  // A range of 4 has five raw values, 25 percent apart; the current raw value 3 reads as 75.
  sys.AddBacklight(edp, "intel_backlight", "raw", "4", 3);
  LinuxWmi wmi({.sysRoot = sys.Root()});
  const auto session = wmi.Connect(".", "root\\WMI");
  const auto panel = session->ExecQuery(kBrightnessQuery)->Next();
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->Get("Level"), Variant::Array({0, 25, 50, 75, 100}, 17));
  EXPECT_EQ(panel->Get("CurrentBrightness").ToInt(), 75);
}

TEST(LinuxWmi, SetBrightnessWritesAWritableFileAtOnce) {
  Laptop laptop;
  const auto methods = laptop.Only(kMethodsQuery);
  ASSERT_TRUE(methods);
  EXPECT_EQ(methods->Get("InstanceName").ToString(), kInstanceName);
  // The second argument is the percentage. It passes through the raw scale and back: 30 percent of
  // 255 is stored as 77, and 77 of 255 is 30.2 percent, which reads as 30 again.
  const Variant result = methods->Invoke("WmiSetBrightness", {Variant(3), Variant(30)});
  EXPECT_TRUE(result.IsEmpty());
  EXPECT_EQ(FileText(laptop.backlight / "brightness"), "77");  // 76.5 rounds up
  EXPECT_EQ(laptop.Only(kBrightnessQuery)->Get("CurrentBrightness").ToInt(), 30);
  // Method names match in any case, too.
  methods->Invoke("wmisetbrightness", {Variant(3), Variant(100)});
  EXPECT_EQ(FileText(laptop.backlight / "brightness"), "255");
  methods->Invoke("WmiSetBrightness", {Variant(3), Variant(0)});
  EXPECT_EQ(FileText(laptop.backlight / "brightness"), "0");
}

TEST(LinuxWmi, SetBrightnessRefusesWhatWmiRefuses) {
  Laptop laptop;
  const auto methods = laptop.Only(kMethodsQuery);
  ASSERT_TRUE(methods);
  // A percentage outside 0..100 is refused, not limited as RawFromPercent would do. A missing
  // argument or an unknown method gives the other error type.
  EXPECT_THROW(methods->Invoke("WmiSetBrightness", {Variant(3), Variant(101)}), WmiScriptError);
  EXPECT_THROW(methods->Invoke("WmiSetBrightness", {Variant(3), Variant(-1)}), WmiScriptError);
  EXPECT_THROW(methods->Invoke("WmiSetBrightness", {Variant(40)}), WmiFailure);
  EXPECT_THROW(methods->Invoke("WmiRevertToPolicyBrightness", {Variant(3)}), WmiFailure);
  // The original line end is still there, so none of the refused calls wrote the file.
  EXPECT_EQ(FileText(laptop.backlight / "brightness"), "128\n");
}

TEST(LinuxWmi, FileThatCannotBeWrittenFailsWithTheDeviceAndCause) {
  Laptop laptop;
  const auto methods = laptop.Only(kMethodsQuery);
  ASSERT_TRUE(methods);
  // A directory in its place: opening it for writing fails for every user, root included.
  std::filesystem::remove(laptop.backlight / "brightness");
  // Replaced only after the query, so that the error comes from the write in Invoke and not from
  // finding the panel.
  std::filesystem::create_directory(laptop.backlight / "brightness");
  try {
    methods->Invoke("WmiSetBrightness", {Variant(3), Variant(30)});
    ADD_FAILURE() << "no error";
  } catch (const WmiScriptError& error) {
    // The text joins the device's name with the system's own wording for the failed open.
    EXPECT_EQ(std::string(error.Description()),
              "Could not write the brightness of intel_backlight: Is a directory");
  }
}

}  // namespace
}  // namespace dimwell::linux_platform
