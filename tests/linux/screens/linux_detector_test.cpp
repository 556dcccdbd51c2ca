/*
 * Runs the Linux detector over a fake sysfs tree, fake DDC/CI displays and a simulated platform,
 * then checks the records, screens and log lines that result. Most tests share Machine, a laptop
 * whose tree or displays they change before calling Detect; they then read records by key from the
 * fixture's state and drive the returned screens. Tests built on tables of cases set up a smaller
 * machine for each case. The program's log and the backend's own lines are collected apart. A test
 * that detects twice replaces the device store in between.
 */
#include "platform/linux/screens/linux_detector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "devices/device_record.h"
#include "devices/device_table.h"
#include "linux/ddc/fake_ddc_api.h"
#include "linux/screens/logged.h"
#include "linux/support/fake_sysfs.h"
#include "platform/linux/ddc/ddc_error_text.h"
#include "platform/linux/screens/screen_identity.h"
#include "support/sim_fixture.h"

namespace dimwell::linux_platform {
namespace {

using testing::FakeDdcApi;
using testing::FakeDdcDisplay;
using testing::FakeSysfs;
using testing::Logged;
using testing::MakeEdid;

// Each bus number is used twice, for the connector in the tree and for the display in the fake
// API; the match is what ties a connected screen to its DDC/CI display.
constexpr int kPanelBus = 3;
constexpr int kDellBus = 5;
constexpr int kLgBus = 6;
// SHA-1 of "DISPLAY\BOE0A1B\card1-eDP-1" and of "DISPLAY\DEL41A8\card1-DP-1": the keys earlier
// versions gave these screens, which users' settings hold.
const std::string kPanelKey = "d4318f4640135c9fb9c57eb3972e4094adc7554e";
const std::string kDellKey = "81d9062b24154d81d289d348b51c567874d63443";

std::string FileText(const std::filesystem::path& file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string DdcText(DdcStatus status) {
  // Statuses are negative and the text is looked up by the positive number, so the sign is turned
  // before the cast. A status without a text gives an empty string.
  return DdcErrorText(static_cast<uint32_t>(-status)).value_or("");
}

// A field of a record as the dump shows it; "(unset)" for one never written.
std::string Field(const Assoc& record, const char* name) {
  // Child gives null for a field the record lacks, which keeps a field never written apart from
  // one that holds an empty string.
  const Assoc* field = record.Child(name);
  return field ? field->Val().ToString() : "(unset)";
}

// A laptop: its panel on eDP-1 (intel_backlight, 0..255 at 128), the Dell on DP-1, an empty DP-2,
// and an LG on HDMI-A-1 whose bus the user may not open. ddcutil lists the panel (which gave it
// no DDC/CI answer) and both monitors.
struct Machine {
  Machine() {
    // The connector's path is handed to AddBacklight, which places the backlight under it; that is
    // how the panel is tied to eDP-1.
    const auto edp = sys.AddConnector("card1-eDP-1", true, MakeEdid("BOE", 0x0A1B), kPanelBus);
    backlight = sys.AddBacklight(edp, "intel_backlight", "raw", "255", 128);
    sys.AddConnector("card1-DP-1", true, MakeEdid("DEL", 0x41A8), kDellBus);
    sys.AddConnector("card1-DP-2", false, {});
    sys.AddConnector("card1-HDMI-A-1", true, MakeEdid("GSM", 0x5B7F), kLgBus);
    // The order counts: Dell() takes index 1, and tests look at index 0 to see whether the panel's
    // bus was opened.
    api.displays = {{.i2cBus = kPanelBus, .answersDdc = false},
                    {.i2cBus = kDellBus,
                     .brightness = 70,
                     .maximum = 100,
                     .capabilities = "(prot(monitor)type(LCD)model(U2415)vcp(10 12))"},
                    {.i2cBus = kLgBus, .openStatus = -EACCES}};
    // The reason at the end of a log line comes from this table, so an expected line needs its
    // message registered before detection.
    f.sim.system.errorMessages[EACCES] = "Permission denied";
  }

  // A reference into the vector, so changes reach the display the detector and its screens use. It
  // dangles once displays is assigned anew.
  FakeDdcDisplay& Dell() { return api.displays[1]; }

  // Notes each step's name before running it, so steps holds the order in which they began. The
  // names add up over repeated calls.
  ScreensByKey Detect(bool identifyModels = true) {
    return detector.Detect(f.ctx, identifyModels,
                           [&](std::string_view name, const std::function<void()>& step) {
                             steps.emplace_back(name);
                             step();
                           });
  }

  // Uses EXPECT because a fatal assertion cannot stand in a function that returns a value; a
  // missing key is reported with its text and the lookup still goes on.
  Assoc& Record(std::string_view key) {
    EXPECT_TRUE(f.state.Devices().IsSet(std::string(key))) << key;
    return f.state.Devices()[std::string(key)];
  }
  std::string Key(std::string_view modelCode, std::string_view instance) {
    return ScreenKey(f.sim.crypto, modelCode, instance);
  }

  FakeSysfs sys;
  std::filesystem::path backlight;
  FakeDdcApi api;
  std::vector<std::string> ddcLines;
  test::SimFixture f;
  // Declared after the tree, the API and the line list, because members are built in this order
  // and the detector is given all three. Its callback captures this, so a Machine must stay where
  // it was built and not be copied.
  LinuxDetector detector{
      api, [this](std::string_view line) { ddcLines.emplace_back(line); }, {.sysRoot = sys.Root()}};
  std::vector<std::string> steps;
};

TEST(ScreenIdentity, IsThePathEarlierVersionsHashed) {
  // The identity ends in the connector's name, so the same monitor plugged into another connector
  // gets another key.
  EXPECT_EQ(ScreenIdentity("BOE0A1B", "card1-eDP-1"), "DISPLAY\\BOE0A1B\\card1-eDP-1");
  EXPECT_EQ(ScreenIdentity("LNX0000", "acpi_video0"), "DISPLAY\\LNX0000\\acpi_video0");
  test::SimFixture f;
  // Pins the hash as well as the path: a change to either would leave the settings saved under the
  // old keys unfound.
  EXPECT_EQ(ScreenKey(f.sim.crypto, "BOE0A1B", "card1-eDP-1"), kPanelKey);
  EXPECT_EQ(ScreenKey(f.sim.crypto, "DEL41A8", "card1-DP-1"), kDellKey);
}

TEST(LinuxDetector, FindsThePanelThenTheMonitorsThatAnswerInTheirSteps) {
  Machine m;
  const ScreensByKey screens = m.Detect();
  EXPECT_EQ(m.steps, (std::vector<std::string>{"GetDevices", "GetExternalMonitors"}));

  // Three screens are connected with a good EDID, but the LG's bus cannot be opened and it gets no
  // record.
  ASSERT_EQ(m.f.state.Devices().Count(), 2);
  Assoc& panel = m.Record(kPanelKey);
  // Numbers follow the order of finding: the panel's step runs first, so the panel is 1 and the
  // Dell 2.
  EXPECT_EQ(Field(panel, "number"), "1");
  EXPECT_EQ(Field(panel, "name"), "BOE 0A1B");
  EXPECT_EQ(Field(panel, "internal"), "True");
  EXPECT_EQ(Field(panel, "active"), "True");
  EXPECT_EQ(Field(panel, "errors"), "0");
  // 128 of 255 is 50.2 percent, recorded as 50.
  EXPECT_EQ(Field(panel, "brightness"), "50");
  EXPECT_EQ(Field(panel, "min"), "0");
  EXPECT_EQ(Field(panel, "max"), "100");
  // With raw values 0 to 255 each percent from 0 to 100 can be set, which makes 101 levels.
  EXPECT_EQ(DeviceRecord(panel).SupportedLevels().size(), 101u);

  const Assoc& dell = m.Record(kDellKey);
  EXPECT_EQ(Field(dell, "number"), "2");
  // Taken from model(U2415) in the capabilities; without that the name would be the model code
  // DEL41A8.
  EXPECT_EQ(Field(dell, "name"), "U2415");
  EXPECT_EQ(Field(dell, "vcp"), m.Dell().capabilities);
  EXPECT_EQ(Field(dell, "internal"), "False");
  EXPECT_EQ(Field(dell, "active"), "True");
  EXPECT_EQ(Field(dell, "errors"), "0");
  EXPECT_EQ(Field(dell, "brightness"), "70");
  EXPECT_EQ(Field(dell, "min"), "0");
  EXPECT_EQ(Field(dell, "max"), "100");

  ASSERT_EQ(screens.size(), 2u);
  EXPECT_EQ(screens.at(kPanelKey)->Kind(), ScreenKind::BuiltInPanel);
  EXPECT_EQ(screens.at(kDellKey)->Kind(), ScreenKind::ExternalMonitor);

  // The LG is left out with discovery's line, its position among the desktop's screens (DP-1,
  // HDMI-A-1, eDP-1), and the cure in the backend's own.
  EXPECT_EQ(Logged(m.f.log),
            std::vector<std::string>{
                "] ERROR!  Error while getting current brightness from physmon 1/0: Permission "
                "denied"});
  EXPECT_EQ(m.ddcLines,
            std::vector<std::string>{
                "No access to /dev/i2c-6 for DDC/CI with the monitor on card1-HDMI-A-1: the udev "
                "rule installed with Dimwell, or membership of group i2c, grants it"});
  // One listing of the displays serves all the monitors of a detection.
  EXPECT_EQ(m.api.detections, 1);
  EXPECT_EQ(m.api.displays[0].opens, 0) << "the panel was asked over DDC/CI";
}

TEST(LinuxDetector, RecordsCarryTheLinuxFactsForTheDump) {
  Machine m;
  m.Detect();
  const Assoc& panel = m.Record(kPanelKey);
  EXPECT_EQ(Field(panel, "connector"), "card1-eDP-1");
  EXPECT_EQ(Field(panel, "edid"), "BOE0A1B");
  EXPECT_EQ(Field(panel, "backlight"), "intel_backlight");
  // The panel's connector has bus 3 in the tree, but its brightness goes through the backlight, so
  // no bus is recorded.
  EXPECT_EQ(Field(panel, "i2c"), "(unset)");
  // Levels are joined by bars; the first eight characters are enough to show that they rise in
  // single percents.
  EXPECT_EQ(Field(panel, "levels").substr(0, 8), "0|1|2|3|");
  const Assoc& dell = m.Record(kDellKey);
  EXPECT_EQ(Field(dell, "connector"), "card1-DP-1");
  EXPECT_EQ(Field(dell, "edid"), "DEL41A8");
  EXPECT_EQ(Field(dell, "i2c"), "5");
  EXPECT_EQ(Field(dell, "backlight"), "(unset)");
  // Nothing of Windows is left.
  for (const Assoc* record : {&panel, &dell}) {
    EXPECT_EQ(Field(*record, "pnp"), "(unset)");
    EXPECT_EQ(Field(*record, "monid"), "(unset)");
  }
}

TEST(LinuxDetector, TheScreensReachTheirDevicesAndLogAsTheirRecordsNumberThem) {
  Machine m;
  ScreensByKey screens = m.Detect();
  ASSERT_TRUE(screens.at(kPanelKey)->Write(30));
  // 30 percent of 255 is 76.5, which is rounded up to 77.
  EXPECT_EQ(FileText(m.backlight / "brightness"), "77");
  ASSERT_TRUE(screens.at(kDellKey)->Write(40));
  // The Dell's maximum is 100, so percent and raw value are the same number here.
  EXPECT_EQ(m.Dell().brightness, 40);
  // Set only after detection and the first write have succeeded, so the failure belongs to the
  // next write alone.
  m.Dell().featureStatus = DDCRC_RETRIES;
  m.f.sim.system.errorMessages[-DDCRC_RETRIES] = DdcText(DDCRC_RETRIES);
  EXPECT_FALSE(screens.at(kDellKey)->Write(50));
  // The number is that of the Dell's record, so the screen logs under the number the user sees in
  // the dump.
  EXPECT_EQ(Logged(m.f.log).back(),
            "] ERROR!  Device #2 failed to set monitor brightness: " + DdcText(DDCRC_RETRIES));
}

TEST(LinuxDetector, WithoutModelsAMonitorIsNamedByItsModelCodeAndItsCapabilitiesStayUnread) {
  Machine m;
  m.Detect(/*identifyModels=*/false);
  const Assoc& dell = m.Record(kDellKey);
  EXPECT_EQ(Field(dell, "name"), "DEL41A8");
  EXPECT_EQ(Field(dell, "vcp"), "(unset)");
  EXPECT_EQ(m.Dell().calls, 1);  // the brightness read alone
}

TEST(LinuxDetector, CapabilitiesThatFailOrSayNothingLeaveTheModelCode) {
  struct Case {
    const char* name;
    DdcStatus status;
    std::string capabilities;
    std::vector<std::string> lines;
    std::string vcp;
  };
  // All three keep the model code as the name, but they differ in the rest: a failed read and an
  // empty answer each log an error and leave vcp unset, while capabilities without a model are
  // stored whole and log nothing.
  const Case cases[] = {
      {"a failed read",
       DDCRC_RETRIES,
       "",
       {"] ERROR!  Error while getting VCP data size from physmon 0/0: " + DdcText(DDCRC_RETRIES)},
       "(unset)"},
      {"no capabilities",
       kDdcOk,
       "",
       {"] ERROR!  No VCP data received from physmon 0/0: The operation completed successfully"},
       "(unset)"},
      {"no model in them", kDdcOk, "(prot(monitor)vcp(10 12))", {}, "(prot(monitor)vcp(10 12))"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSysfs sys;
    sys.AddConnector("card1-DP-1", true, MakeEdid("DEL", 0x41A8), kDellBus);
    FakeDdcApi api;
    api.displays = {{.i2cBus = kDellBus,
                     .capabilitiesStatus = c.status,
                     .brightness = 10,
                     .capabilities = c.capabilities}};
    test::SimFixture f;
    f.sim.system.errorMessages[-DDCRC_RETRIES] = DdcText(DDCRC_RETRIES);
    LinuxDetector detector(api, [](std::string_view) {}, {.sysRoot = sys.Root()});
    detector.Detect(f.ctx, true,
                    [](std::string_view, const std::function<void()>& step) { step(); });
    const Assoc& dell = f.state.Devices()[kDellKey];
    EXPECT_EQ(Field(dell, "name"), "DEL41A8");
    EXPECT_EQ(Field(dell, "vcp"), c.vcp);
    // The brightness could be read, so missing capabilities do not cost the monitor its place.
    EXPECT_EQ(Field(dell, "active"), "True");
    // Logged after the line that the backlight class is missing.
    std::vector<std::string> lines = {"] ERROR!  The kernel lists no backlight devices: " +
                                      (sys.Root() / "class/backlight").string() +
                                      ": No such file or directory"};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(Logged(f.log), lines);
  }
}

TEST(LinuxDetector, ASlowMonitorIsReadAgainAtOnceWithLongerWaits) {
  Machine m;
  // Waits of the normal length are too short for this display. The line below names a multiplier
  // of 2, which covers the 1.5 it needs, and the brightness of 70 is read in the same detection
  // without an error in the program's log.
  m.Dell().neededMultiplier = 1.5;
  const ScreensByKey screens = m.Detect();
  EXPECT_EQ(Field(m.Record(kDellKey), "brightness"), "70");
  EXPECT_EQ(m.ddcLines.front(),
            "The monitor on card1-DP-1 answers later than DDC/CI's timing: libddcutil waits 2 "
            "times as long for it from now on");
  EXPECT_EQ(Logged(m.f.log).size(), 1u);  // the LG's line alone
}

TEST(LinuxDetector, AValueBeyondTheMonitorsMaximumIsTakenAsTheMaximum) {
  Machine m;
  m.Dell().brightness = 120;
  m.Detect();
  // The record holds the maximum, 100, while the log keeps the value the monitor really gave, 120.
  EXPECT_EQ(Field(m.Record(kDellKey), "brightness"), "100");
  // First in the log because the Dell on DP-1 is read before the LG on HDMI-A-1 fails.
  EXPECT_EQ(Logged(m.f.log).front(),
            "] ERROR!  Device #2 reported brightness 120 outside its range 0 to 100");
}

TEST(LinuxDetector, ThePanelsRangeIsItsLevelsWhereItHasFewerThanThePercents) {
  struct Case {
    const char* max;
    int64_t raw;
    std::string levels;
    std::vector<int32_t> supported;  // empty: the whole percent range
    std::string brightness;
  };
  // A maximum of 4 gives five raw values 25 percent apart, so raw 3 is 75; a maximum of 10 gives
  // steps of 10, so raw 7 is 70. With a maximum of 1 the levels field still says 0|100, but
  // SupportedLevels comes back empty.
  const Case cases[] = {
      {"4", 3, "0|25|50|75|100", {0, 25, 50, 75, 100}, "75"},
      {"10",
       7,
       "0|10|20|30|40|50|60|70|80|90|100",
       {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100},
       "70"},
      {"1", 1, "0|100", {}, "100"},  // on/off: too few levels for a range of its own
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.max);
    FakeSysfs sys;
    const auto edp = sys.AddConnector("card1-eDP-1", true, MakeEdid("BOE", 0x0A1B));
    sys.AddBacklight(edp, "intel_backlight", "raw", c.max, c.raw);
    FakeDdcApi api;
    test::SimFixture f;
    LinuxDetector detector(api, [](std::string_view) {}, {.sysRoot = sys.Root()});
    detector.Detect(f.ctx, true,
                    [](std::string_view, const std::function<void()>& step) { step(); });
    Assoc& panel = f.state.Devices()[kPanelKey];
    EXPECT_EQ(Field(panel, "levels"), c.levels);
    EXPECT_EQ(DeviceRecord(panel).SupportedLevels(), c.supported);
    // The range stays 0 to 100 however few levels there are; only the supported levels between are
    // restricted.
    EXPECT_EQ(Field(panel, "min"), "0");
    EXPECT_EQ(Field(panel, "max"), "100");
    EXPECT_EQ(Field(panel, "brightness"), c.brightness);
    EXPECT_EQ(Field(panel, "active"), "True");
    EXPECT_TRUE(Logged(f.log).empty());
    // A panel alone costs no detection.
    EXPECT_EQ(api.detections, 0);
  }
}

TEST(LinuxDetector, APanelWithoutAnEdidOfItsOwnKeepsItsMadeUpIdentity) {
  struct Case {
    const char* name;
    std::function<void(FakeSysfs&)> build;
    std::string key;  // the identity's model code and instance
    std::string connector;
    std::vector<std::string> ddcLines;
  };
  // The model code is LNX0000 in both cases. The instance is the backlight's name when no built-in
  // screen is connected, and the connector's name when there is one whose EDID cannot be used.
  const Case cases[] = {
      {"a firmware backlight on a machine without a built-in screen",
       [](FakeSysfs& sys) {
         sys.AddConnector("card1-HDMI-A-1", false, {});
         // Two directories above the card, so no connector owns this backlight and the record gets
         // no connector field.
         sys.AddBacklight(sys.Card().parent_path().parent_path() / "backlight", "acpi_video0",
                          "firmware", "15", 15);
       },
       "DISPLAY\\LNX0000\\acpi_video0",
       "(unset)",
       {}},
      {"a panel whose EDID cannot be read",
       [](FakeSysfs& sys) {
         const auto edp = sys.AddConnector("card1-eDP-1", true, {0x00, 0xFF});
         sys.AddBacklight(edp, "acpi_video0", "raw", "15", 15);
       },
       "DISPLAY\\LNX0000\\card1-eDP-1",
       "card1-eDP-1",
       {"Screen on card1-eDP-1 left out: its 2 bytes of EDID are no EDID 1.x base block"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSysfs sys;
    c.build(sys);
    FakeDdcApi api;
    test::SimFixture f;
    std::vector<std::string> lines;
    LinuxDetector detector(api, [&](std::string_view line) { lines.emplace_back(line); },
                           {.sysRoot = sys.Root()});
    const ScreensByKey screens = detector.Detect(
        f.ctx, true, [](std::string_view, const std::function<void()>& step) { step(); });
    ASSERT_EQ(f.state.Devices().Count(), 1);
    // Hashes the whole identity string, where ScreenKey starts from the model code and the
    // instance.
    const std::string key = GetDeviceKey(f.sim.crypto, c.key);
    const Assoc& panel = f.state.Devices()[key];
    EXPECT_EQ(Field(panel, "name"), "LNX 0000");
    EXPECT_EQ(Field(panel, "backlight"), "acpi_video0");
    EXPECT_EQ(Field(panel, "connector"), c.connector);
    EXPECT_EQ(Field(panel, "edid"), "(unset)");
    EXPECT_EQ(Field(panel, "internal"), "True");
    // No screen of the desktop is the panel's, so it is never made active.
    EXPECT_EQ(Field(panel, "active"), "False");
    // Inactive, yet still returned as a screen: the backlight can be driven even though no desktop
    // screen matches it.
    EXPECT_EQ(screens.count(key), 1u);
    EXPECT_EQ(lines, c.ddcLines);
  }
}

TEST(LinuxDetector, WithoutTheBacklightClassTheStepSaysWhereAndWhy) {
  Machine m;
  const std::filesystem::path backlightClass = m.sys.Root() / "class/backlight";
  // Done before Detect, since the panel's step looks for the directory only when it runs.
  std::filesystem::remove_all(backlightClass);
  m.Detect();
  EXPECT_EQ(Logged(m.f.log).front(), "] ERROR!  The kernel lists no backlight devices: " +
                                         backlightClass.string() + ": No such file or directory");
  // The eDP screen gives no DDC/CI answer either, so neither step makes a record for it.
  EXPECT_FALSE(m.f.state.Devices().IsSet(kPanelKey));
  // The eDP screen is then asked over DDC/CI like any other, and fails as a panel does.
  EXPECT_TRUE(Logged(m.f.log).back().starts_with(
      "] ERROR!  Error while getting current brightness from physmon 2/0: "))
      << Logged(m.f.log).back();
}

TEST(LinuxDetector, APanelThatCannotBeReadEndsThePanelsStepWithoutScreens) {
  Machine m;
  // The file stays readable but holds no number, so this tests the parsing and not a failed open.
  m.sys.Write(m.backlight / "brightness", "gone\n");
  m.f.sim.system.errorMessages[-DDCRC_INVALID_DISPLAY] = DdcText(DDCRC_INVALID_DISPLAY);
  const ScreensByKey screens = m.Detect();
  const Assoc& panel = m.Record(kPanelKey);
  // The record is made and numbered before the brightness is read, so it remains after the
  // failure, with internal and active still False and no brightness.
  EXPECT_EQ(Field(panel, "number"), "1");
  EXPECT_EQ(Field(panel, "internal"), "False");
  EXPECT_EQ(Field(panel, "active"), "False");
  EXPECT_EQ(Field(panel, "brightness"), "(unset)");
  EXPECT_EQ(screens.count(kPanelKey), 0u);
  // The panel's step fails first; then the monitors are asked in the desktop's order, the LG at
  // position 1 and the eDP screen at 2. The eDP screen is asked because the failed step did not
  // claim it as a panel.
  EXPECT_EQ(Logged(m.f.log),
            (std::vector<std::string>{
                "] Backlight intel_backlight: could not read its brightness: " +
                    (m.sys.Root() / "class/backlight/intel_backlight/brightness").string() +
                    " holds no number",
                "] ERROR!  Error while getting current brightness from physmon 1/0: Permission "
                "denied",
                "] ERROR!  Error while getting current brightness from physmon 2/0: " +
                    DdcText(DDCRC_INVALID_DISPLAY)}));
  // The log shows that the panel was tried over DDC/CI, but it is refused before its bus is
  // opened.
  EXPECT_EQ(m.api.displays[0].opens, 0);
}

TEST(LinuxDetector, ScreensLeftOutAreToldOnceAndKeysStayAcrossDetections) {
  Machine m;
  m.sys.AddConnector("card1-DP-3", true, {});                               // no EDID yet
  // The length is that of a base block, so it is the content that rules this one out.
  m.sys.AddConnector("card1-DP-4", true, std::vector<uint8_t>(128, 0x55));  // no EDID header
  const ScreensByKey first = m.Detect();
  EXPECT_EQ(first.size(), 2u);
  // An empty table makes sure that what is found next comes from the second detection and not from
  // records left by the first.
  m.f.state.store = std::make_unique<Assoc>();
  const ScreensByKey second = m.Detect();
  EXPECT_EQ(second.size(), 2u);
  EXPECT_EQ(second.count(kDellKey), 1u);
  const std::vector<std::string> leftOut = {
      "Screen on card1-DP-3 left out: the screen gives no EDID",
      "Screen on card1-DP-4 left out: its 128 bytes of EDID are no EDID 1.x base block"};
  // The screens left out are told before the monitors are asked, so these lines precede the one
  // about access to the LG's bus.
  EXPECT_EQ(std::vector<std::string>(m.ddcLines.begin(), m.ddcLines.begin() + 2), leftOut);
  EXPECT_EQ(std::count(m.ddcLines.begin(), m.ddcLines.end(), leftOut[0]), 1);
  // The first detection lists the displays and the second has them probed again, which is how a
  // monitor plugged in meanwhile can be found.
  EXPECT_EQ(m.api.redetections, 1) << "each detection during the run probes the buses again";
  // Probing again makes earlier display references stale, so the second detection must fetch new
  // ones.
  EXPECT_EQ(m.api.staleUses, 0);
}

// Start-up's detection runs on the loop's thread; the monitors' calls, each detection during the
// run and the retiring of the screens of before on their worker. libddcutil unlocks a display only
// on the thread that opened it, and a display left locked opens no more.
TEST(LinuxDetector, EachDetectionLeavesTheDisplaysToTheThreadOfTheMonitorsCalls) {
  Machine m;
  ScreensByKey atStart = m.Detect();
  // Checked before the worker starts: a display still open here could be unlocked only by this
  // thread, and the worker's first write would fail.
  EXPECT_EQ(m.api.OpenDisplays(), 0) << "start-up's detection closed what it opened";
  std::thread worker([&] {
    // A fatal assertion here returns from the lambda alone, so the join below still takes place.
    ASSERT_TRUE(atStart.at(kDellKey)->Write(40));
    m.f.state.store = std::make_unique<Assoc>();
    ScreensByKey during = m.Detect();
    ASSERT_EQ(during.count(kDellKey), 1u) << "the Dell is found again";
    EXPECT_TRUE(during.at(kDellKey)->Write(45));
    // Old and new screens share one monitor. The old one was made before the displays were probed
    // again, so it must not use the reference it had then; staleUses checks that at the end.
    EXPECT_TRUE(atStart.at(kDellKey)->Write(50)) << "the screen of before until it goes";
    // Cleared on the worker, so that whatever the old screens hold is released on the thread that
    // made their calls.
    atStart.clear();
    // Shows that retiring the old screens neither locks the display nor takes it from the new
    // ones.
    EXPECT_TRUE(during.at(kDellKey)->Write(55));
  });
  worker.join();
  // The writes were 40, 45, 50 and 55, so the last one arrived.
  EXPECT_EQ(m.Dell().brightness, 55);
  // Counts displays closed on another thread than the one that opened them.
  EXPECT_EQ(m.api.foreignCloses, 0);
  EXPECT_EQ(m.api.staleUses, 0);
}

}  // namespace
}  // namespace dimwell::linux_platform
