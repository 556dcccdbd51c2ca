/*
 * Runs start-up discovery on simulated machines and checks the device table and the log it leaves
 * behind. A test fills a SimMachine with panels, which stand for what WMI lists, and with desktop
 * monitors, which answer over DDC/CI, and hands it to StartupDiscovery. That constructor does the
 * whole run, so afterwards a test only looks up records by PnP path and compares log lines. Panel
 * and desktop entries describe one screen when they share model and instance, and the tests depend
 * on that match. The last test leaves the machine out and calls ParseModelName directly.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "devices/capabilities_model.h"
#include "devices/device_table.h"
#include "platform/posix/glibc_locale.h"
#include "platform/sim/sim_builders.h"
#include "support/sim_fixture.h"
#include "windows/discovery.h"
#include "windows/monitor_config.h"

namespace dimwell {
namespace {

using sim::PnpPath;

// Model and instance together make the PnP path from which a record's key is derived. Dell and
// BenQ share everything in the instance but the final UID digit, so the instance must be kept
// whole to tell them apart.
constexpr std::string_view kLaptopModel = "SDC4142";
constexpr std::string_view kLaptopInstance = "4&2f1a3b5c&0&UID265988";
constexpr std::string_view kDellModel = "DEL41A8";
constexpr std::string_view kDellInstance = "5&1c2d3e4f&0&UID4352";
constexpr std::string_view kBenqModel = "BNQ7F35";
constexpr std::string_view kBenqInstance = "5&1c2d3e4f&0&UID4353";

// The handles must differ from each other: "monid" is compared with them, and BrightnessReads
// counts the reads of one handle.
constexpr uint32_t kLaptopHandle = 0x21;
constexpr uint32_t kDellHandle = 0x22;
constexpr uint32_t kBenqHandle = 0x23;

// Win32 error codes given to the simulated calls. Log lines end in the system text for the code: 5
// reads "Access is denied" and 1460 reads as kTimeoutText, so code and text must be changed
// together.
constexpr uint32_t kErrorAccessDenied = 5;
constexpr uint32_t kErrorTimeout = 1460;
constexpr std::string_view kTimeoutText =
    "This operation returned because the timeout period expired";

// The model group gives the name "ABC 24". The vcp group holds a nested list, 14(05 08), which a
// parser has to step over without losing its depth.
const std::string kCapabilities =
    "(prot(monitor)type(LCD)model(ABC 24)cmds(01 02)vcp(10 12 14(05 08) 16)mccs_ver(2.1))";

sim::SimPanel LaptopPanel() {
  sim::SimPanel panel = sim::WmiScreen({.model = kLaptopModel,
                                        .instance = kLaptopInstance,
                                        .manufacturer = "SDC",
                                        .productCode = "4142"});
  // These values differ from the 77 and 255 in LaptopDesktop, so a record with brightness 40 and
  // maximum 100 can only have taken them from the WMI side.
  panel.brightness = 40;
  panel.levels = std::vector<int32_t>{0, 25, 50, 75, 100};
  return panel;
}

sim::SimPanel DellListedByWmi() {
  // With a friendly name the record is called manufacturer plus friendly name, "DEL DELL U2415";
  // the laptop panel has none and gets manufacturer plus product code, "SDC 4142".
  return sim::WmiListedMonitor({.model = kDellModel,
                                .instance = kDellInstance,
                                .manufacturer = "DEL",
                                .productCode = "41A8",
                                .friendlyName = "DELL U2415"});
}

// The laptop panel as a desktop monitor; DDC/CI cannot read it.
sim::SimDesktopMonitor LaptopDesktop() {
  // A brightness read of this handle would fail with a timeout and end up in the log, so an empty
  // log also shows that discovery did not ask the panel over DDC/CI.
  return sim::Desktop({.handle = 0x10001,
                       .displayNumber = 0x10001,
                       .model = kLaptopModel,
                       .instance = kLaptopInstance,
                       .physical = {{.handle = kLaptopHandle,
                                     .minimum = 0,
                                     .current = 77,
                                     .maximum = 255,
                                     .getBrightnessError = kErrorTimeout}}});
}

sim::SimDesktopMonitor DellDesktop() {
  return sim::Desktop({.handle = 0x10002,
                       .displayNumber = 0x10002,
                       .model = kDellModel,
                       .instance = kDellInstance,
                       .physical = {sim::SimPhysicalMonitor{
                           .handle = kDellHandle, .minimum = 0, .current = 70, .maximum = 100}}});
}

sim::SimDesktopMonitor BenqDesktop() {
  // The range 10 to 80 does not start at 0 or end at 100, so a test can tell the monitor's own
  // limits from a plain percentage scale.
  return sim::Desktop({.handle = 0x10003,
                       .displayNumber = 0x10003,
                       .model = kBenqModel,
                       .instance = kBenqInstance,
                       .physical = {sim::SimPhysicalMonitor{
                           .handle = kBenqHandle, .minimum = 10, .current = 55, .maximum = 80}}});
}

// Start-up discovery (displays, then monitors) run once on a machine.
struct StartupDiscovery {
  explicit StartupDiscovery(sim::SimMachine machine, bool modelOption = false)
      : f(std::move(machine)) {
    // The option has to be set before the two discovery steps run, because they work from its
    // getter.
    f.modelOption.SetChecked(modelOption);
    Discovery discovery(f.ctx, f.seams, f.modelOption.CheckedGetter());
    // GetDevices must come first: it creates the WMI records whose number and name
    // GetExternalMonitors keeps when it meets the same key on the desktop.
    discovery.GetDevices();
    discovery.GetExternalMonitors();
  }

  // The table is not keyed by the path itself but by GetDeviceKey, so a lookup must use the same
  // crypto object as the discovery run, the one in the fixture.
  bool Has(const std::string& pnp) {
    return f.state.Devices().IsSet(GetDeviceKey(f.sim.crypto, pnp));
  }
  // A missing record fails the test with its path but does not stop it, so the field checks that
  // follow may fail as well. Where absence is a valid outcome, ask Has first. The reference points
  // into the table owned by f and must not outlive this object.
  Assoc& Record(const std::string& pnp) {
    EXPECT_TRUE(Has(pnp)) << pnp;
    return f.state.Devices()[GetDeviceKey(f.sim.crypto, pnp)];
  }
  // Adds only the opening bracket and the time stamp, so the fixed part must start with the
  // closing one: "] ERROR!  x" becomes "[<time>] ERROR!  x". The stamp is taken when the
  // expectation is built, which matches the log as long as the simulated clock gives the same text
  // as during discovery.
  std::string Line(std::string_view fixed, std::string_view pieces = "") {
    return "[" + f.sim.system.LocalTimeLongFormat() + std::string(fixed) + std::string(pieces);
  }

  test::SimFixture f;
};

// The three field helpers convert whatever value the field has and do not check that it was set;
// tests about absent fields use IsSet instead.
int IntField(Assoc& record, const char* field) {
  return record[field].Val().ToInt();
}
bool BoolField(Assoc& record, const char* field) {
  return record[field].Val().ToBool();
}
std::string TextField(Assoc& record, const char* field) {
  return record[field].Val().ToString();
}

// The two panels are numbered 1 and 2 in the order WMI lists them. The desktop pass then
// recognises both by key and adds only the BenQ, which gets the next number, 3.
TEST(GetExternalMonitorsTest, StartUpNumbersAndNamesEveryScreen) {
  sim::SimMachine machine;
  machine.panels = {LaptopPanel(), DellListedByWmi()};
  machine.desktop = {LaptopDesktop(), DellDesktop(), BenqDesktop()};
  StartupDiscovery run(machine);

  // Two panels and three desktop monitors make five entries, but laptop and Dell appear on both
  // sides, which leaves three records.
  EXPECT_EQ(run.f.state.Devices().Count(), 3);
  Assoc& laptop = run.Record(PnpPath(kLaptopModel, kLaptopInstance));
  EXPECT_EQ(IntField(laptop, "number"), 1);
  EXPECT_EQ(TextField(laptop, "name"), "SDC 4142");
  EXPECT_TRUE(BoolField(laptop, "internal"));
  EXPECT_TRUE(BoolField(laptop, "active"));
  EXPECT_EQ(IntField(laptop, "brightness"), 40);
  EXPECT_EQ(TextField(laptop, "levels"), "0|25|50|75|100");

  Assoc& dell = run.Record(PnpPath(kDellModel, kDellInstance));
  EXPECT_EQ(IntField(dell, "number"), 2);
  EXPECT_EQ(TextField(dell, "name"), "DEL DELL U2415");
  EXPECT_FALSE(BoolField(dell, "internal"));
  EXPECT_TRUE(BoolField(dell, "active"));
  // The 70 is the DDC/CI reading from DellDesktop; DellListedByWmi sets no brightness.
  EXPECT_EQ(IntField(dell, "brightness"), 70);

  Assoc& benq = run.Record(PnpPath(kBenqModel, kBenqInstance));
  EXPECT_EQ(IntField(benq, "number"), 3);
  // Without a WMI entry and without the model option, the model part of the PnP path serves as the
  // name.
  EXPECT_EQ(TextField(benq, "name"), "BNQ7F35");
  EXPECT_FALSE(BoolField(benq, "internal"));
  EXPECT_TRUE(BoolField(benq, "active"));

  EXPECT_TRUE(run.f.log.Entries().empty());
}

TEST(GetExternalMonitorsTest, InternalDisplayIsOnlyMarkedActive) {
  sim::SimMachine machine;
  machine.panels = {LaptopPanel()};
  machine.desktop = {LaptopDesktop()};
  StartupDiscovery run(machine);

  Assoc& laptop = run.Record(PnpPath(kLaptopModel, kLaptopInstance));
  EXPECT_TRUE(BoolField(laptop, "active"));
  EXPECT_TRUE(BoolField(laptop, "internal"));
  // Brightness, minimum and maximum stay as WMI gave them. Taking them from the desktop monitor
  // would give 77 and 255 here.
  EXPECT_EQ(IntField(laptop, "brightness"), 40);
  EXPECT_EQ(IntField(laptop, "min"), 0);
  EXPECT_EQ(IntField(laptop, "max"), 100);
  // The physical monitor handle is kept only for monitors driven over DDC/CI, so an internal
  // display must not get one.
  EXPECT_FALSE(laptop.IsSet("monid"));
  EXPECT_EQ(run.f.sim.monitors.BrightnessReads(kLaptopHandle), 0u);
  EXPECT_TRUE(run.f.log.Entries().empty());
}

TEST(GetExternalMonitorsTest, NewMonitorIsRecordedWithItsOwnRange) {
  sim::SimMachine machine;
  machine.desktop = {BenqDesktop()};
  machine.desktop[0].physical[0].capabilities = kCapabilities;  // not asked without the option
  StartupDiscovery run(machine);

  Assoc& benq = run.Record(PnpPath(kBenqModel, kBenqInstance));
  // Numbers start at 1 even when WMI lists nothing.
  EXPECT_EQ(IntField(benq, "number"), 1);
  EXPECT_EQ(IntField(benq, "errors"), 0);
  EXPECT_EQ(TextField(benq, "name"), "BNQ7F35");
  EXPECT_EQ(TextField(benq, "pnp"), PnpPath(kBenqModel, kBenqInstance));
  EXPECT_EQ(benq["monid"].Val().ToUInt32(), kBenqHandle);
  EXPECT_EQ(IntField(benq, "brightness"), 55);
  EXPECT_EQ(IntField(benq, "min"), 10);
  EXPECT_EQ(IntField(benq, "max"), 80);
  EXPECT_FALSE(BoolField(benq, "internal"));
  EXPECT_TRUE(BoolField(benq, "active"));
  // The capabilities string is present on the monitor, but StartupDiscovery leaves the model
  // option off by default, so nothing is stored from it.
  EXPECT_FALSE(benq.IsSet("vcp"));
  EXPECT_TRUE(run.f.log.Entries().empty());
}

TEST(GetExternalMonitorsTest, MonitorWmiListedKeepsItsNumberAndName) {
  sim::SimMachine machine;
  machine.panels = {LaptopPanel(), DellListedByWmi()};
  machine.desktop = {DellDesktop()};
  StartupDiscovery run(machine);

  EXPECT_EQ(run.f.state.Devices().Count(), 2);
  Assoc& dell = run.Record(PnpPath(kDellModel, kDellInstance));
  // The Dell is the first monitor on the desktop here, yet it keeps 2 from its place in the WMI
  // list; the desktop order does not renumber known records.
  EXPECT_EQ(IntField(dell, "number"), 2);
  EXPECT_EQ(TextField(dell, "name"), "DEL DELL U2415");
  EXPECT_EQ(IntField(dell, "errors"), 0);
  EXPECT_EQ(dell["monid"].Val().ToUInt32(), kDellHandle);
  EXPECT_EQ(IntField(dell, "brightness"), 70);
  EXPECT_EQ(IntField(dell, "min"), 0);
  EXPECT_EQ(IntField(dell, "max"), 100);
  EXPECT_FALSE(BoolField(dell, "internal"));
  EXPECT_TRUE(BoolField(dell, "active"));
  // The laptop is not on the desktop (lid closed), so it stays inactive.
  EXPECT_FALSE(BoolField(run.Record(PnpPath(kLaptopModel, kLaptopInstance)), "active"));
}

// A failed read is repeated once. Success on the second read counts as if nothing had happened,
// while a second failure gives the monitor up with one log line.
TEST(GetExternalMonitorsTest, BrightnessReadIsRetriedOnceBeforeTheMonitorIsGivenUp) {
  struct Case {
    const char* label;
    bool listedByWmi;
    uint32_t failures;  // 0: every read fails
    bool readable;
  };
  const Case cases[] = {
      {"first read fails", false, 1, true},
      {"both reads fail", false, 2, false},
      {"every read fails", false, 0, false},
      {"WMI-listed monitor fails both reads", true, 2, false},
  };
  for (const Case& c : cases) {
    sim::SimMachine machine;
    if (c.listedByWmi) machine.panels = {DellListedByWmi()};
    machine.desktop = {DellDesktop()};
    machine.desktop[0].physical[0].getBrightnessError = kErrorTimeout;
    // With 1 the first read fails and the second succeeds; with 2 both attempts are used up.
    machine.desktop[0].physical[0].getBrightnessFailures = c.failures;
    StartupDiscovery run(machine);

    // Two reads hold for every case: one failure is followed by a good read, and after two
    // failures there is no third attempt.
    EXPECT_EQ(run.f.sim.monitors.BrightnessReads(kDellHandle), 2u) << c.label;
    const std::string pnp = PnpPath(kDellModel, kDellInstance);
    if (c.readable) {
      EXPECT_TRUE(run.f.log.Entries().empty()) << c.label;
      EXPECT_TRUE(BoolField(run.Record(pnp), "active")) << c.label;
      continue;
    }
    // Both reads failed, yet a single line is expected: the first failure is not logged by itself.
    EXPECT_EQ(
        run.f.log.Entries(),
        std::vector<std::string>{run.Line(
            "] ERROR!  Error while getting current brightness from physmon 0/0: ", kTimeoutText)})
        << c.label;
    // A monitor found only on the desktop gets no record when it cannot be read. One that WMI
    // listed already has its record, which stays but is left inactive and without a handle.
    ASSERT_EQ(run.Has(pnp), c.listedByWmi) << c.label;
    if (c.listedByWmi) {
      Assoc& dell = run.Record(pnp);
      EXPECT_FALSE(BoolField(dell, "active")) << c.label;
      EXPECT_FALSE(dell.IsSet("monid")) << c.label;
    }
  }
}

// DDC/CI values are 16-bit: a range beyond that, or upside down, is corrupt and leaves the monitor
// out after the usual second read; a current value outside a sound range is taken as its nearest
// end.
TEST(GetExternalMonitorsTest, BrightnessReportsAreCheckedAgainstSixteenBitsAndTheirOwnRange) {
  // 2^31 does not fit a signed 32-bit integer, so these cases show that values are compared and
  // logged as unsigned: a signed conversion would print a negative number.
  constexpr uint32_t kTopBit = 0x80000000;
  struct Case {
    const char* label;
    uint32_t minimum, current, maximum;
    std::optional<int32_t> stored;  // nullopt: no record
    std::string line;               // after the stamp; "" when nothing is logged
  };
  // The range is judged before the current value. 0xFFFF is the largest maximum accepted and
  // 0x10000, or 65536, the first one refused. In a sound range of 10 to 80, a current value of 5
  // is stored as 10 and one of 2^31 as 80, each with a log line, and the record is kept.
  const Case cases[] = {
      {"16-bit range", 0, 0xFFFF, 0xFFFF, 0xFFFF, ""},
      {"maximum beyond 16 bits", 0, 50, 0x10000, std::nullopt,
       "] ERROR!  Invalid brightness range from physmon 0/0: minimum 0, current 50, maximum "
       "65536"},
      {"everything beyond 2^31", kTopBit, kTopBit, kTopBit + 1, std::nullopt,
       "] ERROR!  Invalid brightness range from physmon 0/0: minimum 2147483648, current "
       "2147483648, maximum 2147483649"},
      {"minimum above maximum", 80, 50, 20, std::nullopt,
       "] ERROR!  Invalid brightness range from physmon 0/0: minimum 80, current 50, maximum 20"},
      {"current beyond 2^31", 10, kTopBit, 80, 80,
       "] ERROR!  Device #1 reported brightness 2147483648 outside its range 10 to 80"},
      {"current below the minimum", 10, 5, 80, 10,
       "] ERROR!  Device #1 reported brightness 5 outside its range 10 to 80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    sim::SimMachine machine;
    machine.desktop = {sim::Desktop({.handle = 0x10003,
                                     .displayNumber = 0x10003,
                                     .model = kBenqModel,
                                     .instance = kBenqInstance,
                                     .physical = {sim::SimPhysicalMonitor{.handle = kBenqHandle,
                                                                          .minimum = c.minimum,
                                                                          .current = c.current,
                                                                          .maximum = c.maximum}}})};
    StartupDiscovery run(machine);

    const std::vector<std::string> lines =
        c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{run.Line(c.line)};
    EXPECT_EQ(run.f.log.Entries(), lines);
    const std::string pnp = PnpPath(kBenqModel, kBenqInstance);
    // ASSERT leaves the whole test, so a wrong outcome here also skips the remaining cases.
    ASSERT_EQ(run.Has(pnp), c.stored.has_value());
    // A corrupt reply may be noise on the bus, so it is read a second time like a failed one.
    EXPECT_EQ(run.f.sim.monitors.BrightnessReads(kBenqHandle), c.stored ? 1u : 2u);
    if (!c.stored) continue;
    Assoc& benq = run.Record(pnp);
    EXPECT_EQ(IntField(benq, "brightness"), *c.stored);
    // Only the current value is moved into the range; the limits are stored as reported. The casts
    // lose nothing because cases that get this far have limits of at most 0xFFFF.
    EXPECT_EQ(IntField(benq, "min"), static_cast<int32_t>(c.minimum));
    EXPECT_EQ(IntField(benq, "max"), static_cast<int32_t>(c.maximum));
  }
}

// In "physmon 1/1" the first index is the desktop monitor and the second the physical monitor
// within it, both from 0, while the device "number" starts at 1.
TEST(GetExternalMonitorsTest, LogLinesCountDesktopAndPhysicalMonitorsFromZero) {
  sim::SimDesktopMonitor twin =
      sim::Desktop({.handle = 0x10004,
                    .displayNumber = 0x10004,
                    .model = "XYZ0042",
                    .instance = "5&9&0&UID1",
                    .physical = {sim::SimPhysicalMonitor{
                        .handle = 0x31, .minimum = 0, .current = 5, .maximum = 9}}});
  // Display devices and physical monitors are paired by position, so this second device must be
  // added in the same order as the second physical monitor below to give it its path.
  twin.displayDevices.push_back({.deviceId = sim::InterfaceName("XYZ0043", "5&9&0&UID2")});
  twin.physical.push_back(
      sim::SimPhysicalMonitor{.handle = 0x32, .minimum = 0, .current = 5, .maximum = 9});
  twin.physical[1].getBrightnessError = kErrorTimeout;
  sim::SimMachine machine;
  machine.desktop = {BenqDesktop(), twin};
  StartupDiscovery run(machine);

  EXPECT_EQ(
      run.f.log.Entries(),
      std::vector<std::string>{run.Line(
          "] ERROR!  Error while getting current brightness from physmon 1/1: ", kTimeoutText)});
  // The BenQ took number 1, so the first half of the twin is 2. Its neighbour's failed read does
  // not cost it its record.
  EXPECT_EQ(IntField(run.Record(PnpPath("XYZ0042", "5&9&0&UID1")), "number"), 2);
  EXPECT_FALSE(run.Has(PnpPath("XYZ0043", "5&9&0&UID2")));
}

TEST(GetExternalMonitorsTest, DesktopMonitorFailuresAreLoggedAndDiscoveryGoesOn) {
  struct Case {
    const char* label;
    uint32_t countError, physicalError;
    bool noPhysical;
    std::string line;
  };
  // Each case breaks one step: counting the physical monitors, fetching them, or finding any at
  // all. The last is not an error from the system, so its line carries neither "ERROR!" nor an
  // error text.
  const Case cases[] = {
      {"count fails", kErrorAccessDenied, 0, false,
       "] ERROR!  Error while getting the number of monitors associated with virtmon 0: Access "
       "is denied"},
      {"physical monitors fail", 0, kErrorAccessDenied, false,
       "] ERROR!  Error while getting information about physical monitors from virtmon 0: Access "
       "is denied"},
      {"no physical monitor", 0, 0, true, "] No physical monitors associated with virtmon0"},
  };
  for (const Case& c : cases) {
    sim::SimDesktopMonitor failing = DellDesktop();
    failing.countError = c.countError;
    failing.physicalError = c.physicalError;
    if (c.noPhysical) failing.physical.clear();
    sim::SimMachine machine;
    machine.desktop = {failing, BenqDesktop()};
    StartupDiscovery run(machine);

    EXPECT_EQ(run.f.log.Entries(), std::vector<std::string>{run.Line(c.line)}) << c.label;
    EXPECT_EQ(run.f.state.Devices().Count(), 1) << c.label;
    // The failing monitor comes first on the desktop but uses up no device number, so the BenQ
    // after it still becomes 1.
    EXPECT_EQ(IntField(run.Record(PnpPath(kBenqModel, kBenqInstance)), "number"), 1) << c.label;
  }
}

TEST(GetExternalMonitorsTest, ModelOptionNamesTheMonitorFromItsCapabilities) {
  struct Case {
    const char* label;
    bool listedByWmi;
    std::string capabilities;
    uint32_t lengthError, requestError;
    std::string name;
    std::optional<std::string> vcp;  // nullopt: no "vcp" field
    std::optional<std::string> line;
  };
  const std::string example = kCapabilities;
  // A name found in the capabilities beats the WMI name, which beats the model code. The string is
  // converted from the ANSI code page before it is stored or parsed, so byte E9 comes out as
  // U+00E9 in both name and "vcp". An empty string means length 0 without an error, hence the text
  // "The operation completed successfully". When a request fails, there is no "vcp" field and the
  // earlier name stays.
  const Case cases[] = {
      {"model group", false, example, 0, 0, "ABC 24", example, std::nullopt},
      {"replaces the WMI name", true, example, 0, 0, "ABC 24", example, std::nullopt},
      {"no model group keeps the WMI name", true, "(prot(monitor)type(LCD)cmds(01 02))", 0, 0,
       "BNQ GW2480", "(prot(monitor)type(LCD)cmds(01 02))", std::nullopt},
      {"no model group keeps the model code", false, "(prot(monitor)type(LCD)cmds(01 02))", 0, 0,
       "BNQ7F35", "(prot(monitor)type(LCD)cmds(01 02))", std::nullopt},
      {"a name glued to cmds replaces the WMI name", true,
       "(prot(monitor)type(lcd)GW2480Tcmds(01 02 03 0C E3 F3)mccs_ver(2.2))", 0, 0, "GW2480T",
       "(prot(monitor)type(lcd)GW2480Tcmds(01 02 03 0C E3 F3)mccs_ver(2.2))", std::nullopt},
      {"ANSI code page", false, "(prot(monitor)model(Caf\xE9 24))", 0, 0, "Caf\u00e9 24",
       "(prot(monitor)model(Caf\u00e9 24))", std::nullopt},
      {"length fails", false, example, kErrorTimeout, 0, "BNQ7F35", std::nullopt,
       "] ERROR!  Error while getting VCP data size from physmon 0/0: " +
           std::string(kTimeoutText)},
      {"no capabilities", false, "", 0, 0, "BNQ7F35", std::nullopt,
       "] ERROR!  No VCP data received from physmon 0/0: The operation completed successfully"},
      {"request fails", false, example, 0, kErrorTimeout, "BNQ7F35", std::nullopt,
       "] ERROR!  Error while getting VCP data from physmon 0/0: " + std::string(kTimeoutText)},
  };
  for (const Case& c : cases) {
    sim::SimMachine machine;
    sim::SimDesktopMonitor desktop = BenqDesktop();
    // This entry uses the same model and instance as BenqDesktop, so WMI creates the record first,
    // under the name "BNQ GW2480", and the capabilities are applied to it afterwards.
    if (c.listedByWmi) {
      machine.panels = {sim::WmiListedMonitor({.model = kBenqModel,
                                               .instance = kBenqInstance,
                                               .manufacturer = "BNQ",
                                               .productCode = "7F35",
                                               .friendlyName = "GW2480"})};
    }
    desktop.physical[0].capabilities = c.capabilities;
    desktop.physical[0].capabilitiesLengthError = c.lengthError;
    desktop.physical[0].capabilitiesError = c.requestError;
    machine.desktop = {desktop};
    StartupDiscovery run(machine, true);

    Assoc& benq = run.Record(PnpPath(kBenqModel, kBenqInstance));
    EXPECT_EQ(TextField(benq, "name"), c.name) << c.label;
    ASSERT_EQ(benq.IsSet("vcp"), c.vcp.has_value()) << c.label;
    if (c.vcp) {
      EXPECT_EQ(TextField(benq, "vcp"), *c.vcp) << c.label;
    }
    const std::vector<std::string> lines =
        c.line ? std::vector<std::string>{run.Line(*c.line)} : std::vector<std::string>{};
    EXPECT_EQ(run.f.log.Entries(), lines) << c.label;
    // Failing to get the capabilities costs only the name; unlike a failed brightness read, it
    // does not leave the monitor inactive.
    EXPECT_TRUE(BoolField(benq, "active")) << c.label;
  }
}

TEST(GetExternalMonitorsTest, UnidentifiedMonitorsShareTheKeyOfTheEmptyPath) {
  sim::SimDesktopMonitor desktop =
      sim::Desktop({.handle = 0x10005,
                    .displayNumber = 0x10005,
                    .model = "",
                    .instance = "",
                    .physical = {sim::SimPhysicalMonitor{
                        .handle = 0x41, .minimum = 0, .current = 30, .maximum = 100}}});
  // With no display device there is nothing to take a PnP path from, so both physical monitors end
  // up with the empty path and therefore the same key.
  desktop.displayDevices.clear();
  desktop.physical.push_back(
      sim::SimPhysicalMonitor{.handle = 0x42, .minimum = 0, .current = 60, .maximum = 100});
  sim::SimMachine machine;
  machine.desktop = {desktop};
  StartupDiscovery run(machine);

  EXPECT_EQ(run.f.state.Devices().Count(), 1);
  Assoc& shared = run.Record("");
  EXPECT_EQ(IntField(shared, "number"), 1);
  EXPECT_EQ(TextField(shared, "name"), "");
  // The second monitor writes over the first, so handle 0x42 and brightness 60 remain, while the
  // number stays at 1.
  EXPECT_EQ(shared["monid"].Val().ToUInt32(), 0x42u);
  EXPECT_EQ(IntField(shared, "brightness"), 60);
}

TEST(ParseModelNameTest, TakesTheValueOfTheModelGroup) {
  struct Case {
    const char* label;
    std::string capabilities;
    std::string name;
  };
  // A group name must match exactly apart from case, so a leading blank spoils " model". Text
  // collected before a group closes is not carried on: "mo" and "del" do not join up. Inside the
  // value a nested list is cut out, turning AB(x y)CD into ABCD. Strings of 10 characters or fewer
  // give no name: "(model(A))" has 10, "(model(AB))" has 11. The NUL case passes its length, 27,
  // because the string would otherwise end at the NUL.
  const Case cases[] = {
      {"the example", kCapabilities, "ABC 24"},
      {"no model group", "(prot(monitor)type(LCD)cmds(01 02)mccs_ver(2.1))", ""},
      {"blank before model", "(prot(monitor)type(LCD) model(ABC 24)mccs_ver(2.1))", ""},
      {"group names ignore case", "(prot(monitor)MODEL(ABC 24))", "ABC 24"},
      {"a later model group wins", "(model(first)model(second))", "second"},
      {"a group closed at depth 0 ends its name", "(mo)(del(ABC))", ""},
      {"nested list dropped", "(prot(monitor)model(AB(x y)CD))", "ABCD"},
      {"NUL becomes a blank", std::string("(prot(monitor)model(AB\0CD))", 27), "AB CD"},
      {"10 characters", "(model(A))", ""},
      {"11 characters", "(model(AB))", "AB"},
      // Groups count only inside the enclosing parentheses every capabilities string has.
      {"no enclosing parentheses",
       "prot(monitor)type(LCD)model(ABC 24)cmds(01 02)vcp(10 12 14(05 08) 16)mccs_ver(2.1)", ""},
  };
  const posix::GlibcLocale locale;
  for (const Case& c : cases) {
    EXPECT_EQ(ParseModelName(c.capabilities, locale), c.name) << c.label;
  }
}

}  // namespace
}  // namespace dimwell
