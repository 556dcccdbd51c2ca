/*
 * Builds a simulated machine, runs Discovery::GetDevices on it once and inspects the device table,
 * the log and the WMI sessions left behind. Discovery asks WMI three things in turn: the
 * identification creates the records, the brightness data adds value and range, and the brightness
 * methods mark a panel as internal. A failure part of the way therefore leaves what the earlier
 * queries stored. The last tests cover VarArrayToStr, which turns variant arrays into delimited
 * text.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "devices/device_table.h"
#include "platform/sim/sim_builders.h"
#include "support/sim_fixture.h"
#include "windows/discovery.h"

namespace dimwell {
namespace {

using sim::PnpPath;

// Model and instance together form the PnP path, and the key of a record is computed from that
// path. Both screens need fixed values so that a test can find their records again.
constexpr std::string_view kLaptopModel = "SDC4142";
constexpr std::string_view kLaptopInstance = "4&2f1a3b5c&0&UID265988";
constexpr std::string_view kDellModel = "DEL41A8";
constexpr std::string_view kDellInstance = "5&1c2d3e4f&0&UID4352";

// A screen with brightness data, which discovery records as internal. It has no friendly name, so
// it is named by its product code, "SDC 4142".
sim::SimPanel Laptop() {
  sim::SimPanel panel = sim::WmiScreen({.model = kLaptopModel,
                                        .instance = kLaptopInstance,
                                        .manufacturer = "SDC",
                                        .productCode = "4142"});
  panel.brightness = 40;
  return panel;
}

// A screen that WMI identifies but has no brightness data for: it gets a record without any
// brightness fields and is not internal.
sim::SimPanel Dell() {
  return sim::WmiListedMonitor({.model = kDellModel,
                                .instance = kDellInstance,
                                .manufacturer = "DEL",
                                .productCode = "41A8",
                                .friendlyName = "DELL U2415"});
}

// Display discovery run once on a machine.
struct DisplayDiscovery {
  // Discovery runs inside the constructor, so an exception from it would take the fixture along;
  // the test that expects one builds its own SimFixture.
  explicit DisplayDiscovery(sim::SimMachine machine) : f(std::move(machine)) {
    Discovery(f.ctx, f.seams, f.modelOption.CheckedGetter()).GetDevices();
  }

  bool Has(const std::string& pnp) {
    return f.state.Devices().IsSet(GetDeviceKey(f.sim.crypto, pnp));
  }
  // Looking up a missing key with [] would add an empty record. The check in front reports that
  // case as a failure, and the test goes on with the empty record.
  Assoc& Record(const std::string& pnp) {
    EXPECT_TRUE(Has(pnp)) << pnp;
    return f.state.Devices()[GetDeviceKey(f.sim.crypto, pnp)];
  }
  // Completes a log line with the time stamp in front; the text passed in begins with the closing
  // bracket. The simulated clock is read now and not when the entry was made, so the two match
  // only while the clock shows the same time.
  std::string Line(std::string_view fixedAndPieces) {
    return "[" + f.sim.system.LocalTimeLongFormat() + std::string(fixedAndPieces);
  }

  test::SimFixture f;
};

// Returns the names in the order the record holds them, so a comparison covers the order of the
// fields as well as the set.
std::vector<std::string> FieldNames(const Assoc& record) {
  std::vector<std::string> names;
  for (const Variant& key : record.Keys())
    names.push_back(key.ToString());
  return names;
}

TEST(GetDevicesTest, RecordsEveryScreenInWmiOrderWithBrightnessOnlyForPanels) {
  sim::SimMachine machine;
  machine.panels = {Laptop(), Dell()};
  DisplayDiscovery run(machine);

  // Counted before the first call to Record, which could itself add an entry.
  EXPECT_EQ(run.f.state.Devices().Count(), 2);
  Assoc& laptop = run.Record(PnpPath(kLaptopModel, kLaptopInstance));
  EXPECT_EQ(laptop["pnp"].Val().ToString(), PnpPath(kLaptopModel, kLaptopInstance));
  EXPECT_EQ(laptop["number"].Val().ToInt(), 1);
  EXPECT_EQ(laptop["name"].Val().ToString(), "SDC 4142");
  EXPECT_EQ(laptop["brightness"].Val().ToInt(), 40);
  // Without a level list the range is the full percentage scale, 0 to 100.
  EXPECT_EQ(laptop["min"].Val().ToInt(), 0);
  EXPECT_EQ(laptop["max"].Val().ToInt(), 100);
  EXPECT_TRUE(laptop["internal"].Val().ToBool());
  EXPECT_FALSE(laptop["active"].Val().ToBool());
  EXPECT_EQ(laptop["errors"].Val().ToInt(), 0);
  EXPECT_FALSE(laptop.IsSet("levels"));
  EXPECT_FALSE(laptop.IsSet("level"));

  Assoc& dell = run.Record(PnpPath(kDellModel, kDellInstance));
  // The complete list of fields: a screen without brightness data has no "brightness", "min" or
  // "max" at all, as opposed to having them set to zero.
  EXPECT_EQ(FieldNames(dell),
            (std::vector<std::string>{"pnp", "number", "name", "errors", "internal", "active"}));
  EXPECT_EQ(dell["number"].Val().ToInt(), 2);
  EXPECT_EQ(dell["name"].Val().ToString(), "DEL DELL U2415");
  EXPECT_FALSE(dell["internal"].Val().ToBool());
  EXPECT_FALSE(dell["active"].Val().ToBool());

  EXPECT_TRUE(run.f.log.Entries().empty());
}

TEST(GetDevicesTest, RunsTheThreeQueriesInOneComOperation) {
  sim::SimMachine machine;
  machine.panels = {Laptop()};
  DisplayDiscovery run(machine);

  const auto& queries = run.f.sim.wmi.Queries();
  ASSERT_EQ(queries.size(), 3u);
  EXPECT_EQ(queries[0].wql, "SELECT * FROM WmiMonitorID Where Active=True");
  EXPECT_EQ(queries[1].wql, "SELECT * FROM WmiMonitorBrightness Where Active=True");
  EXPECT_EQ(queries[2].wql, "SELECT * FROM WmiMonitorBrightnessMethods Where Active=True");
  // One session serves all three queries and is closed again at the end.
  EXPECT_EQ(run.f.sim.wmi.TotalSessions(), 1);
  EXPECT_EQ(run.f.sim.wmi.OpenSessions(), 0);
}

TEST(GetDevicesTest, NamesByManufacturerAndFriendlyNameElseProductCode) {
  struct Case {
    const char* label;
    std::optional<int32_t> friendlyLength;
    std::vector<uint16_t> friendlyName;
    std::string name;
  };
  // The length decides whether the friendly name is used at all: 0 or null selects the product
  // code even though the name field is filled. Codes are cut to their low byte, so 0x141 becomes
  // 0x41, an "A"; zero codes are skipped wherever they stand, so X, 0, Y gives "XY"; and 0xE9 is
  // read in the ANSI code page as an accented e.
  const Case cases[] = {
      {"friendly name", 9, sim::Codes("Office 24", 13), "ABC Office 24"},
      {"length 0", 0, sim::Codes("Office 24", 13), "ABC 1234"},
      {"length null", std::nullopt, sim::Codes("Office 24", 13), "ABC 1234"},
      {"ANSI code page", 4, {'C', 'a', 'f', 0xE9, 0}, "ABC Caf\u00e9"},
      {"code above 255 is its low byte", 2, {0x141, 'B'}, "ABC AB"},
      {"NUL inside the field", 3, {'X', 0, 'Y'}, "ABC XY"},
  };
  for (const Case& c : cases) {
    sim::SimPanel monitor = sim::WmiScreen({.model = kDellModel,
                                            .instance = kDellInstance,
                                            .manufacturer = "ABC",
                                            .productCode = "1234"});
    monitor.userFriendlyName = c.friendlyName;
    monitor.userFriendlyNameLength = c.friendlyLength;
    sim::SimMachine machine;
    machine.panels = {monitor};
    DisplayDiscovery run(machine);
    EXPECT_EQ(run.Record(PnpPath(kDellModel, kDellInstance))["name"].Val().ToString(), c.name)
        << c.label;
  }
}

TEST(GetDevicesTest, LevelListsSetTheRangeFromThreeLevelsOn) {
  struct Case {
    const char* label;
    std::optional<std::vector<int32_t>> levels;
    std::optional<std::string> levelsText;  // nullopt: no "levels" field
    int32_t min, max;
    std::vector<int32_t> levelKeys;  // empty: no "level" subtree
  };
  // The text keeps the reported order, while range and "level" keys come from the sorted values:
  // 50|95|5|35|65 gives 5 to 95. With fewer than three levels the text is still stored, but the
  // range stays 0 to 100 and no "level" subtree is made. An empty list sets the text field, a null
  // one does not.
  const Case cases[] = {
      {"quarters",
       std::vector<int32_t>{0, 25, 50, 75, 100},
       "0|25|50|75|100",
       0,
       100,
       {0, 25, 50, 75, 100}},
      {"two levels", std::vector<int32_t>{10, 90}, "10|90", 0, 100, {}},
      {"one level", std::vector<int32_t>{50}, "50", 0, 100, {}},
      {"no level", std::vector<int32_t>{}, "", 0, 100, {}},
      {"null", std::nullopt, std::nullopt, 0, 100, {}},
      {"5 to 95 unordered",
       std::vector<int32_t>{50, 95, 5, 35, 65},
       "50|95|5|35|65",
       5,
       95,
       {5, 35, 50, 65, 95}},
      {"5 to 95 descending", std::vector<int32_t>{95, 50, 5}, "95|50|5", 5, 95, {5, 50, 95}},
  };
  for (const Case& c : cases) {
    sim::SimPanel panel = Laptop();
    panel.levels = c.levels;
    sim::SimMachine machine;
    machine.panels = {panel};
    DisplayDiscovery run(machine);
    Assoc& record = run.Record(PnpPath(kLaptopModel, kLaptopInstance));

    ASSERT_EQ(record.IsSet("levels"), c.levelsText.has_value()) << c.label;
    if (c.levelsText) {
      EXPECT_EQ(record["levels"].Val().ToString(), *c.levelsText) << c.label;
    }
    EXPECT_EQ(record["min"].Val().ToInt(), c.min) << c.label;
    EXPECT_EQ(record["max"].Val().ToInt(), c.max) << c.label;
    // A fatal check, since reading "level" from a record that lacks it would not give a usable
    // subtree for the loop below.
    ASSERT_EQ(record.IsSet("level"), !c.levelKeys.empty()) << c.label;
    if (c.levelKeys.empty()) continue;
    Assoc& level = record["level"];
    EXPECT_EQ(level.Count(), static_cast<int>(c.levelKeys.size())) << c.label;
    for (int32_t key : c.levelKeys) {
      ASSERT_TRUE(level.IsSet(key)) << c.label << " " << key;
      EXPECT_EQ(level[key].Val(), Variant(std::string())) << c.label << " " << key;
    }
  }
}

TEST(GetDevicesTest, LevelListsOfAnyContentLeaveRangeAndLevelsConsistent) {
  struct Case {
    const char* label;
    std::vector<int32_t> levels;
    int32_t min, max;
    std::vector<int32_t> levelKeys;  // empty: no "level" subtree
    bool logged;                     // pieces that are no percentage are named in the log
  };
  // Values outside 0 to 100 are dropped first, then the threshold of three is applied to the
  // pieces that remain, duplicates included. So 30, 30, 60 passes with only two distinct levels,
  // and 40 three times gives a range from 40 to 40. From 82, -5, 300, 1000 only 82 remains, which
  // is too few, and the range stays 0 to 100.
  const Case cases[] = {
      {"duplicates counted once", {50, 20, 50, 20, 80}, 20, 80, {20, 50, 80}, false},
      {"three pieces, two levels", {30, 30, 60}, 30, 60, {30, 60}, false},
      {"one level three times", {40, 40, 40}, 40, 40, {40}, false},
      {"negative and huge values dropped",
       {82, 0, std::numeric_limits<int32_t>::min(), 101, 40},
       0,
       82,
       {0, 40, 82},
       true},
      {"too few percentages left", {82, -5, 300, 1000}, 0, 100, {}, true},
      {"nothing but bad values", {-1, 256, std::numeric_limits<int32_t>::max()}, 0, 100, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    sim::SimPanel panel = Laptop();
    panel.levels = c.levels;
    // Keeps the current brightness inside the expected range. Otherwise a second log line about
    // the brightness would appear and the comparison of the whole log would fail.
    panel.brightness = c.levelKeys.empty() ? 40 : c.levelKeys.front();
    sim::SimMachine machine;
    machine.panels = {panel};
    DisplayDiscovery run(machine);
    Assoc& record = run.Record(PnpPath(kLaptopModel, kLaptopInstance));

    EXPECT_EQ(record["min"].Val().ToInt(), c.min);
    EXPECT_EQ(record["max"].Val().ToInt(), c.max);
    ASSERT_EQ(record.IsSet("level"), !c.levelKeys.empty());
    if (!c.levelKeys.empty()) {
      std::vector<int32_t> keys;
      // Keys in ascending numeric order, so they compare directly with the sorted list of the
      // case.
      for (const Variant& key : record["level"].iAscKeys())
        keys.push_back(key.ToInt());
      EXPECT_EQ(keys, c.levelKeys);
    }
    // The log line quotes the list as it was reported, with the dropped values still in it, and
    // the "levels" field holds that same text.
    const std::string reported = record["levels"].Val().ToString();
    const std::vector<std::string> lines =
        c.logged ? std::vector<std::string>{run.Line(
                       "] ERROR!  Device #1 reported brightness levels outside 0 to 100, which are "
                       "ignored: " +
                       reported)}
                 : std::vector<std::string>{};
    EXPECT_EQ(run.f.log.Entries(), lines);
  }
}

TEST(GetDevicesTest, ACurrentBrightnessOutsideTheRangeIsTakenAsItsNearestEnd) {
  struct Case {
    const char* label;
    int32_t reported;
    std::optional<std::vector<int32_t>> levels;
    int32_t stored;
    std::string line;
  };
  // The range comes from the level list where there is one: 95 against 10 to 90 is stored as 90,
  // and 5 as 10. With no list, -7 is measured against 0 to 100 and stored as 0. Each correction is
  // logged with the value originally reported.
  const Case cases[] = {
      {"above the levels", 95, std::vector<int32_t>{10, 50, 90}, 90,
       "95 outside its range 10 to 90"},
      {"below the levels", 5, std::vector<int32_t>{10, 50, 90}, 10, "5 outside its range 10 to 90"},
      {"no percentage", -7, std::nullopt, 0, "-7 outside its range 0 to 100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    sim::SimPanel panel = Laptop();
    panel.brightness = c.reported;
    panel.levels = c.levels;
    sim::SimMachine machine;
    machine.panels = {panel};
    DisplayDiscovery run(machine);

    EXPECT_EQ(run.Record(PnpPath(kLaptopModel, kLaptopInstance))["brightness"].Val().ToInt(),
              c.stored);
    EXPECT_EQ(
        run.f.log.Entries(),
        std::vector<std::string>{run.Line("] ERROR!  Device #1 reported brightness " + c.line)});
  }
}

// WMI lists some panels twice, as "..._0" and "..._1", one listing with the panel's levels and one
// without.
TEST(GetDevicesTest, AScreenListedTwiceIsOneRecordWithTheRangeOfItsLevelList) {
  const std::vector<int32_t> levels = {10, 50, 98};
  // The two listings differ in levels and in brightness, 50 against 30, which shows whose data
  // ended up in the record.
  struct Case {
    const char* label;
    bool levelsFirst;
    std::optional<std::vector<int32_t>> otherLevels;
    int32_t min, max;
    int32_t brightness;  // of the listing that wins
    std::string levelsText;
  };
  // A listing with at least three levels beats one without, whichever comes first. If both have
  // such a list, the first one stays, as in the last case, where 0, 25, 100 arrives second and is
  // ignored. Brightness comes from the same listing as the range, hence 50 throughout.
  const Case cases[] = {
      {"levels first, then null", true, std::nullopt, 10, 98, 50, "10|50|98"},
      {"null first, then levels", false, std::nullopt, 10, 98, 50, "10|50|98"},
      {"two levels first, then a list", false, std::vector<int32_t>{0, 100}, 10, 98, 50,
       "10|50|98"},
      {"a list first, then another", true, std::vector<int32_t>{0, 25, 100}, 10, 98, 50,
       "10|50|98"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    sim::SimPanel withLevels = Laptop();
    withLevels.levels = levels;
    withLevels.brightness = 50;
    sim::SimPanel other = Laptop();
    other.levels = c.otherLevels;
    other.brightness = 30;
    (c.levelsFirst ? other : withLevels).instanceName =
        PnpPath(kLaptopModel, kLaptopInstance) + "_1";
    sim::SimMachine machine;
    // The Dell stands between the two listings, so the test also shows that the repeated one
    // neither takes a number of its own nor shifts the Dell from number 2.
    machine.panels = c.levelsFirst ? std::vector{withLevels, Dell(), other}
                                   : std::vector{other, Dell(), withLevels};
    DisplayDiscovery run(machine);

    ASSERT_EQ(run.f.state.Devices().Count(), 2);
    Assoc& laptop = run.Record(PnpPath(kLaptopModel, kLaptopInstance));
    // The number belongs to the first listing even when the second one supplies range and
    // brightness.
    EXPECT_EQ(laptop["number"].Val().ToInt(), 1);
    EXPECT_EQ(run.Record(PnpPath(kDellModel, kDellInstance))["number"].Val().ToInt(), 2);
    EXPECT_EQ(laptop["min"].Val().ToInt(), c.min);
    EXPECT_EQ(laptop["max"].Val().ToInt(), c.max);
    EXPECT_EQ(laptop["brightness"].Val().ToInt(), c.brightness);
    EXPECT_EQ(laptop["levels"].Val().ToString(), c.levelsText);
    EXPECT_EQ(laptop["level"].Count(), 3);
    EXPECT_TRUE(laptop["internal"].Val().ToBool());
  }
}

TEST(GetDevicesTest, BrightnessMethodsWithoutBrightnessDataChangeNothing) {
  sim::SimPanel panel = Laptop();
  // Leaves the screen present in the identification and methods queries but absent from the
  // brightness query. Being listed with methods alone must not make it internal.
  panel.brightnessClass = false;
  sim::SimMachine machine;
  machine.panels = {panel};
  DisplayDiscovery run(machine);

  Assoc& record = run.Record(PnpPath(kLaptopModel, kLaptopInstance));
  EXPECT_FALSE(record["internal"].Val().ToBool());
  EXPECT_FALSE(record.IsSet("brightness"));
}

TEST(GetDevicesTest, WmiServiceDownIsLoggedAndNothingElseHappens) {
  sim::SimMachine machine;
  machine.wmiServiceRunning = false;
  machine.panels = {Laptop()};
  DisplayDiscovery run(machine);

  EXPECT_EQ(run.f.log.Entries(),
            std::vector<std::string>{run.Line("] ERROR!  Service \"winmgmt\" (WMI) is down!")});
  EXPECT_FALSE(run.f.state.HasDevices());
  // The service is checked before any COM work, so no session is opened and no device table is
  // created.
  EXPECT_EQ(run.f.sim.wmi.TotalSessions(), 0);
}

// Fails one stage at a time and checks how much of the record exists by then.
TEST(GetDevicesTest, ScriptingErrorIsLoggedKeepsEarlierRecordsAndEndsComOperation) {
  struct Case {
    const char* label;
    bool failConnect;
    std::string failingClass;  // "" when the connection fails
    bool recorded, hasBrightness;
  };
  // After a failing identification query there is no record; after a failing brightness query
  // there is a record with a name only; after a failing methods query the brightness is there too.
  // In none of them is the screen internal, because that is set by the last query.
  const Case cases[] = {
      {"connect", true, "", false, false},
      {"identification", false, "WmiMonitorID", false, false},
      {"brightness", false, "WmiMonitorBrightness", true, false},
      {"methods", false, "WmiMonitorBrightnessMethods", true, true},
  };
  const std::string description = "Provider load failure ";
  for (const Case& c : cases) {
    sim::SimMachine machine;
    machine.panels = {Laptop()};
    if (c.failConnect) {
      machine.connectError = description;
    } else {
      machine.queryErrors[c.failingClass] = description;
    }
    DisplayDiscovery run(machine);

    EXPECT_EQ(run.f.log.Entries(),
              std::vector<std::string>{run.Line("] WMI message: " + description)})
        << c.label;
    // A failed connection counts as a session as well, and it too has to be closed.
    EXPECT_EQ(run.f.sim.wmi.TotalSessions(), 1) << c.label;
    EXPECT_EQ(run.f.sim.wmi.OpenSessions(), 0) << c.label;
    const std::string pnp = PnpPath(kLaptopModel, kLaptopInstance);
    ASSERT_EQ(run.Has(pnp), c.recorded) << c.label;
    if (!c.recorded) continue;
    Assoc& record = run.Record(pnp);
    EXPECT_EQ(record["name"].Val().ToString(), "SDC 4142") << c.label;
    EXPECT_EQ(record.IsSet("brightness"), c.hasBrightness) << c.label;
    EXPECT_FALSE(record["internal"].Val().ToBool()) << c.label;
  }
}

TEST(GetDevicesTest, OtherWmiFailuresReachTheCallerWithTheComOperationEnded) {
  sim::SimMachine machine;
  machine.panels = {Laptop()};
  // Unlike connectError, which discovery catches and logs, this failure is not a scripting error:
  // it must pass through as WmiFailure with nothing logged, while the session is still closed on
  // the way out.
  machine.connectFailure = "Class not registered";
  test::SimFixture f(machine);

  EXPECT_THROW(Discovery(f.ctx, f.seams, f.modelOption.CheckedGetter()).GetDevices(),
               platform::WmiFailure);
  EXPECT_TRUE(f.log.Entries().empty());
  EXPECT_EQ(f.sim.wmi.OpenSessions(), 0);
}

// Builds arrays of any shape. Each pair in bounds is the lowest and highest index of one
// dimension, both included: {1, 3} holds three elements and {0, -1} none. The items are given
// flat, with the last dimension running fastest.
VariantArray Array(std::vector<std::pair<int32_t, int32_t>> bounds, std::vector<int32_t> items) {
  VariantArray array;
  array.bounds = std::move(bounds);
  for (int32_t item : items)
    array.items.emplace_back(item);
  array.elementType = varInteger;
  return array;
}

TEST(VarArrayToStrTest, JoinsArraysAndFallsBackToTheTextForm) {
  struct Case {
    const char* label;
    Variant value;
    char delimiter, lineDelimiter;
    std::string text;
  };
  // In two dimensions the line delimiter stands before every row, the first included: 1, 2, 3, 4
  // in two rows gives ";1,2;3,4". Character 0 is replaced by the bar for either delimiter. An
  // empty dimension gives empty text, and with three dimensions the elements are not joined; the
  // text states the number of dimensions instead.
  const Case cases[] = {
      {"1-D", Variant::Array({1, 2, 3}), '|', '\r', "1|2|3"},
      {"character 0 is the bar", Variant::Array({1, 2, 3}), '\0', '\r', "1|2|3"},
      {"own delimiter", Variant::Array({1, 2, 3}), ',', '\r', "1,2,3"},
      {"lower bound 1", Array({{1, 3}}, {7, 8, 9}), ',', '\r', "7,8,9"},
      {"no elements", Variant::Array({}), '|', '\r', ""},
      {"non-array", Variant(42), '|', '\r', "42"},
      {"null", Variant::Null(), '|', '\r', ""},
      {"2-D", Array({{0, 1}, {0, 1}}, {1, 2, 3, 4}), ',', ';', ";1,2;3,4"},
      {"2-D, character 0 rows", Array({{0, 1}, {0, 1}}, {1, 2, 3, 4}), ',', '\0', "|1,2|3,4"},
      {"2-D, empty dimension", Array({{0, 1}, {0, -1}}, {}), ',', ';', ""},
      {"3-D", Array({{0, 0}, {0, 0}, {0, 0}}, {1}), '|', '\r', "Array Dim=3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VarArrayToStr(c.value, c.delimiter, c.lineDelimiter), c.text) << c.label;
  }
}

}  // namespace
}  // namespace dimwell
