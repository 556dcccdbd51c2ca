// The dispatcher: the active device, propagation under synchronisation, error counting, and the
// level snapping it shares with the target value.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "brightness_fixture.h"

namespace dimwell::test {
namespace {

using ::testing::ElementsAre;

// These handles double as the numbers in the simulated desktop below, and the record keys are
// built from them, as in "monitor-1".
constexpr uint32_t kActiveHandle = 1;
constexpr uint32_t kFollowerHandle = 2;
// The levels are unevenly spaced, so a snapped value such as 50 going to 40 or 70 cannot be
// mistaken for plain rounding. At least three entries are needed, or AddDisplayRecord stores no
// level list and takes 0..100 as the range.
const std::vector<int32_t> kLevels = {0, 20, 40, 70, 100};

// One monitor command in a form the matchers can use: the defaulted comparison lets ElementsAre
// check whole entries, and GoogleTest finds PrintTo by argument-dependent lookup to make a failed
// match readable.
struct Sent {
  uint32_t handle;
  uint32_t brightness;
  bool operator==(const Sent&) const = default;
  friend void PrintTo(const Sent& sent, std::ostream* os) {
    *os << sent.brightness << " to handle " << sent.handle;
  }
};

// Active monitor #1 (0..100) at 40; synchronised: monitor #2 (10..80) at 30 and display #3.
struct ThreeDevices : BrightnessFixture {
  // The machine must be complete before the base fixture is built from it, which is why Machine is
  // static. The key members then add their records, and only after that does the body run, so
  // "active" already holds a key when it is stored in the state.
  explicit ThreeDevices(int32_t displayBrightness = 20,
                        std::optional<std::vector<int32_t>> levels = kLevels)
      : BrightnessFixture(Machine(displayBrightness, std::move(levels))) {
    state.activeKey = active;
    // Set by hand, since no menu runs here to count the followers. It has to agree with the two
    // records added besides the active one; with 0 nothing would be propagated.
    state.followerCount = 2;
    syncOption.SetChecked(true);
  }
  // Takes the levels by value so that they can be moved into the panel. Passing nullopt gives a
  // display that accepts arbitrary values in its range.
  static sim::SimMachine Machine(int32_t displayBrightness,
                                 std::optional<std::vector<int32_t>> levels) {
    sim::SimMachine machine;
    machine.desktop = sim::BareDesktops(
        {sim::SimPhysicalMonitor{.handle = kActiveHandle, .current = 40},
         sim::SimPhysicalMonitor{
             .handle = kFollowerHandle, .minimum = 10, .current = 30, .maximum = 80}});
    machine.panels.push_back(
        sim::SimPanel{.instanceName = "DISPLAY\\SHP14C8\\4&2c3d&0&UID8388688_0",
                      .brightness = displayBrightness,
                      .levels = std::move(levels)});
    return machine;
  }

  // Lists the attempts in the order they were made, including those a monitor refused or ignored,
  // so a retry shows up as a second entry for the same handle.
  std::vector<Sent> DdcSent() const {
    std::vector<Sent> sent;
    for (const sim::DdcSetCall& call : sim.monitors.SetCalls()) {
      sent.push_back({call.handle, call.brightness});
    }
    return sent;
  }
  // Kept apart from the monitor commands, so the tests check the order within each list but not
  // between a monitor and the display.
  std::vector<int32_t> WmiSent() const {
    std::vector<int32_t> sent;
    for (const sim::WmiSetCall& call : sim.wmi.SetCalls())
      sent.push_back(call.brightness);
    return sent;
  }

  // The order of these three members matters: AddRecord numbers the devices as they are added,
  // giving #1, #2 and #3, and the expected log lines contain those numbers. They must also stay
  // ahead of nothing the constructor body reads, as it uses "active".
  const std::string active = AddMonitorRecord(0);
  const std::string follower = AddMonitorRecord(1);
  const std::string display = AddDisplayRecord(0);
};

// Each follower derives its own value from the one target. With target 90 the monitor is limited
// to its maximum of 80, while the display at 20 is moving up and takes the next level, 100. With
// target 50 the monitor takes 50 unchanged, and the display at 100 is moving down and takes 40.
TEST(SetBrightnessTest, FollowersGetTheValueLimitedAndSnappedPerDevice) {
  struct Case {
    const char* name;
    std::optional<std::vector<int32_t>> levels;
    int32_t displayBefore;
    int target;
    uint32_t followerGets;
    int32_t displayGets;
  };
  const Case cases[] = {
      {"snapped up at or above the display's value", kLevels, 20, 90, 80, 100},
      {"snapped down below the display's value", kLevels, 100, 50, 50, 40},
      {"display without levels", std::nullopt, 20, 90, 80, 90},
      {"below the follower's range", std::nullopt, 20, 5, 10, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ThreeDevices f(c.displayBefore, c.levels);

    EXPECT_TRUE(f.Await(f.control.SetBrightness(c.target)));

    const uint32_t target = static_cast<uint32_t>(c.target);
    EXPECT_THAT(f.DdcSent(),
                ElementsAre(Sent{kActiveHandle, target}, Sent{kFollowerHandle, c.followerGets}));
    EXPECT_THAT(f.WmiSent(), ElementsAre(c.displayGets));
    EXPECT_EQ(f.Field(f.active, "brightness"), c.target);
    EXPECT_EQ(f.Field(f.follower, "brightness"), static_cast<int>(c.followerGets));
    EXPECT_EQ(f.Field(f.display, "brightness"), c.displayGets);
    // The active device's value is what counts as propagated, not the per-device values.
    EXPECT_EQ(f.state.syncedValue, c.target);
    EXPECT_TRUE(f.log.Entries().empty());
  }
}

// Each row breaks one of the three conditions and keeps the other two, so a condition dropped from
// the check makes its own row fail. In the last row 90 is both the target and the value already
// propagated.
TEST(SetBrightnessTest, PropagationNeedsSyncOtherActiveDevicesAndANewValue) {
  struct Case {
    const char* name;
    bool sync;
    int activeCount;
    int appliedBefore;
  };
  const Case cases[] = {
      {"synchronisation off", false, 2, -1},
      {"no other active device", true, 0, -1},
      {"value already propagated", true, 2, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ThreeDevices f;
    f.syncOption.SetChecked(c.sync);
    f.state.followerCount = c.activeCount;
    f.state.syncedValue = c.appliedBefore;

    // The result is still true: followers that are not due for the value do not count as failures.
    EXPECT_TRUE(f.Await(f.control.SetBrightness(90)));

    EXPECT_THAT(f.DdcSent(), ElementsAre(Sent{kActiveHandle, 90}));
    // Skipping propagation means no traffic at all, so the read-backs that a follower at its value
    // would get are absent too.
    EXPECT_EQ(f.sim.monitors.BrightnessReads(kFollowerHandle), 0u);
    EXPECT_EQ(f.sim.wmi.TotalSessions(), 0);
    EXPECT_EQ(f.state.syncedValue, c.appliedBefore);
  }
}

// The record already holds the target 40 in both rows, so the "active" flag alone makes the
// difference. Success clears the error count from 5 to 0, whereas an inactive device raises it
// from 5 to 6 and makes the call fail.
TEST(SetBrightnessTest, ActiveDeviceAtItsValueOrInactiveGetsNoCommand) {
  struct Case {
    const char* name;
    bool active;
    bool result;
    int errorsAfter;
  };
  for (const Case& c :
       {Case{"already at the value", true, true, 0}, Case{"inactive", false, false, 6}}) {
    SCOPED_TRACE(c.name);
    ThreeDevices f;
    f.syncOption.SetChecked(false);
    f.Device(f.active)["active"] = c.active;
    f.Device(f.active)["errors"] = 5;

    EXPECT_EQ(f.Await(f.control.SetBrightness(40)), c.result);

    EXPECT_TRUE(f.DdcSent().empty());
    // For the active device the recorded brightness settles the matter without asking the
    // hardware. A follower at its value is treated differently and is read back.
    EXPECT_EQ(f.sim.monitors.BrightnessReads(kActiveHandle), 0u);
    EXPECT_EQ(f.Field(f.active, "errors"), c.errorsAfter);
  }
}

// Two ways to fail are covered: the command itself returns an error, or it is accepted but the
// read-back shows the old value. Both must leave the record at 40, because a record at 70 would
// make the next call believe there is nothing to send.
TEST(SetBrightnessTest, FailureOnTheActiveDeviceIsCountedAndSentAgainNextCall) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*breakIt)(sim::SimPhysicalMonitor&);
    std::string logged;
  };
  const Case cases[] = {
      {"set refused",
       [](sim::SimPhysicalMonitor& m) {
         m.setBrightnessError = sim::kErrorGraphicsDdcciInvalidData;
       },
       "] ERROR!  Device #1 failed to set monitor brightness: The data received from the monitor "
       "is invalid"},
      {"value not taken", [](sim::SimPhysicalMonitor& m) { m.ignoreSet = true; },
       "] Device #1 brightness check failed: check 70 get 40"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ThreeDevices f;
    c.breakIt(f.PhysicalAt(0));

    EXPECT_FALSE(f.Await(f.control.SetBrightness(70)));
    EXPECT_EQ(f.Field(f.active, "errors"), 1);
    EXPECT_EQ(f.Field(f.active, "brightness"), 40);
    EXPECT_THAT(f.log.Entries(), ElementsAre(kStamp + c.logged));
    // The followers got the value at the same time as the active device and are not held back by
    // its failure.
    EXPECT_EQ(f.Field(f.follower, "brightness"), 70);
    EXPECT_EQ(f.Field(f.follower, "errors"), 0);
    // The propagated value tracks the followers only, so it advances to 70 although the active
    // device failed.
    EXPECT_EQ(f.state.syncedValue, 70);

    // Replacing the whole monitor removes whichever fault the row installed and puts it back at
    // 40. With synchronisation off, the second call concerns the active device alone.
    f.PhysicalAt(0) = sim::SimPhysicalMonitor{.handle = kActiveHandle, .current = 40};
    f.syncOption.SetChecked(false);
    EXPECT_TRUE(f.Await(f.control.SetBrightness(70)));
    // The first two entries come from the failed call and the third from the repeat, which shows
    // that the follower was not sent its value twice.
    EXPECT_THAT(f.DdcSent(), ElementsAre(Sent{kActiveHandle, 70}, Sent{kFollowerHandle, 70},
                                         Sent{kActiveHandle, 70}));
    EXPECT_EQ(f.Field(f.active, "errors"), 0);
    EXPECT_EQ(f.Field(f.active, "brightness"), 70);
  }
}

// The new value shows only 50 ms after the command, but the read-back follows at once and still
// finds 40. That counts as an ordinary failure: one error, and the record stays at 40.
TEST(SetBrightnessTest, SlowMonitorFailsTheImmediateReadBackAndSucceedsNextTick) {
  ThreeDevices f;
  f.syncOption.SetChecked(false);
  f.PhysicalAt(0).latencyMs = 50;

  EXPECT_FALSE(f.Await(f.control.SetBrightness(70)));
  EXPECT_THAT(f.log.Entries(), ElementsAre(kStamp + "] Device #1 brightness check failed: "
                                                    "check 70 get 40"));
  EXPECT_EQ(f.Field(f.active, "errors"), 1);

  // Waiting 100 ms outlasts the 50 ms latency, so the monitor already stands at 70 from the first
  // command. The second call sends 70 again because the record still says 40, and its read-back
  // now agrees.
  f.sim.loop.Advance(100);
  EXPECT_TRUE(f.Await(f.control.SetBrightness(70)));
  EXPECT_EQ(f.Field(f.active, "brightness"), 70);
  EXPECT_EQ(f.Field(f.active, "errors"), 0);
  const auto& calls = f.sim.monitors.SetCalls();
  ASSERT_EQ(calls.size(), 2u);
  // The difference equals the advance above exactly, so the first call spent no simulated time
  // waiting or retrying after its command.
  EXPECT_EQ(calls[1].time - calls[0].time, 100u);
}

// The failed follower must keep the value from counting as propagated. If syncedValue became 90
// here, the next call would skip propagation and the follower would stay at 30.
TEST(SetBrightnessTest, AFailingFollowerHoldsBackNoOtherAndIsTriedAgainNextCall) {
  ThreeDevices f;
  f.PhysicalAt(1).unplugged = true;

  EXPECT_FALSE(f.Await(f.control.SetBrightness(90)));
  EXPECT_EQ(f.Field(f.active, "brightness"), 90);
  EXPECT_EQ(f.Field(f.active, "errors"), 0);
  EXPECT_EQ(f.Field(f.follower, "errors"), 1);
  EXPECT_EQ(f.Field(f.follower, "brightness"), 30);
  EXPECT_EQ(f.state.syncedValue, -1);
  // The display after it took its value all the same.
  EXPECT_THAT(f.WmiSent(), ElementsAre(100));
  EXPECT_EQ(f.Field(f.display, "errors"), 0);

  // The next call sends the failed follower its value again and only reads the display back.
  f.PhysicalAt(1).unplugged = false;
  EXPECT_TRUE(f.Await(f.control.SetBrightness(90)));
  // The active monitor appears once since its record already holds 90. The follower appears twice
  // with 80, its limit, because the attempt made while it was unplugged is listed too.
  EXPECT_THAT(f.DdcSent(), ElementsAre(Sent{kActiveHandle, 90}, Sent{kFollowerHandle, 80},
                                       Sent{kFollowerHandle, 80}));
  EXPECT_THAT(f.WmiSent(), ElementsAre(100));
  EXPECT_EQ(f.Field(f.follower, "errors"), 0);
  EXPECT_EQ(f.state.syncedValue, 90);
}

// The display starts at 70, which is one of its levels, and the second monitor's record and
// hardware are both set to 70. Only the active monitor, still at 40, needs a command; the others
// are just verified.
TEST(SetBrightnessTest, FollowerAtItsValueIsOnlyReadBack) {
  ThreeDevices f(70);
  f.Device(f.follower)["brightness"] = 70;
  f.PhysicalAt(1).current = 70;

  EXPECT_TRUE(f.Await(f.control.SetBrightness(70)));

  EXPECT_THAT(f.DdcSent(), ElementsAre(Sent{kActiveHandle, 70}));
  EXPECT_TRUE(f.WmiSent().empty());
  EXPECT_EQ(f.sim.monitors.BrightnessReads(kFollowerHandle), 1u);
  EXPECT_EQ(f.sim.wmi.TotalSessions(), 1);  // the display's read-back
  EXPECT_EQ(f.state.syncedValue, 70);
}

// The command is decided from the record, which says 70 and matches the target, so only a
// read-back goes out. It finds 55, and since the record is left at 70 the next call repeats the
// same check and adds another error.
TEST(SetBrightnessTest, FollowerChangedByItsOwnButtonsFailsEveryCallWithoutACommand) {
  ThreeDevices f;
  f.Device(f.follower)["brightness"] = 70;
  f.PhysicalAt(1).current = 55;

  for (int call = 1; call <= 2; ++call) {
    SCOPED_TRACE(call);
    EXPECT_FALSE(f.Await(f.control.SetBrightness(70)));
    EXPECT_EQ(f.Field(f.follower, "errors"), call);
    EXPECT_EQ(f.sim.monitors.BrightnessReads(kFollowerHandle), static_cast<uint32_t>(call));
    // Because the check fails, the value never counts as propagated, which is what brings the
    // follower up for checking again in the second call.
    EXPECT_EQ(f.state.syncedValue, -1);
  }
  EXPECT_THAT(f.DdcSent(), ElementsAre(Sent{kActiveHandle, 70}));
  const std::string checkFailed = kStamp + "] Device #2 brightness check failed: check 70 get 55";
  EXPECT_THAT(f.log.Entries(), ElementsAre(checkFailed, checkFailed));
  EXPECT_EQ(f.Field(f.follower, "brightness"), 70);
}

// The quiet read: the active display changed elsewhere is adopted into its record and handed on;
// the other screens are the caller's to bring along.
struct QuietRead : ThreeDevices {
  // The base constructor has made monitor #1 active, so the key is replaced afterwards. Without
  // levels the display can report 65 or 50, values that are not in kLevels.
  QuietRead() : ThreeDevices(20, std::nullopt) { state.activeKey = display; }
  // Starts a quiet read and runs the machine until it is surely back.
  bool ReadAndWait() {
    // The result tells only whether a read was started. The value arrives later through the
    // callback, while the simulated loop advances, so it must not be expected before the next line
    // has run.
    const bool started = control.ReadActiveDeviceQuietly([&](int read) { handed.push_back(read); });
    sim.loop.Advance(kEnoughForARead);
    return started;
  }
  static constexpr uint64_t kEnoughForARead = 500;
  std::vector<int> handed;
};

TEST(ReadActiveDeviceQuietlyTest, AdoptsAValueChangedElsewhereAndWritesNothing) {
  QuietRead f;
  f.sim.machine.panels[0].brightness = 65;  // changed with the laptop's keys

  EXPECT_TRUE(f.ReadAndWait());

  EXPECT_THAT(f.handed, ElementsAre(65));
  EXPECT_EQ(f.Field(f.display, "brightness"), 65);
  EXPECT_TRUE(f.WmiSent().empty());
  EXPECT_TRUE(f.DdcSent().empty());
}

// In the first row the panel still stands at 20 as recorded; in the second the WMI service is
// down. Both reads start, hence the true result, but neither has anything to hand over.
TEST(ReadActiveDeviceQuietlyTest, ARepeatedValueOrASilentFailureNeitherWakesNorCounts) {
  struct Case {
    const char* name;
    bool serviceRunning;
  };
  const Case cases[] = {
      {"the known value again", true},
      {"a read that failed without a word", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuietRead f;
    f.Device(f.display)["errors"] = 3;
    f.sim.machine.wmiServiceRunning = c.serviceRunning;
    // Taken before the read starts, so that a message posted at any point of it would show as a
    // difference.
    const uint64_t before = f.sim.loop.MessagesTaken();

    EXPECT_TRUE(f.ReadAndWait());

    EXPECT_EQ(f.sim.loop.MessagesTaken(), before) << "the loop's thread was woken";
    EXPECT_TRUE(f.handed.empty());
    // Staying at 3 rules out both effects: a repeated value does not clear the count to 0, and a
    // silent failure does not raise it to 4.
    EXPECT_EQ(f.Field(f.display, "errors"), 3);
    EXPECT_EQ(f.Field(f.display, "brightness"), 20);
  }
}

// The read leaves while the record says 20 and finds 65, but by its return the record says 50.
// Adopting 65 would undo the newer value, so the result is dropped and the callback is not run.
TEST(ReadActiveDeviceQuietlyTest, ReadsNeverPileUpAndANewerValueWins) {
  QuietRead f;
  f.sim.machine.panels[0].brightness = 65;
  EXPECT_TRUE(f.control.ReadActiveDeviceQuietly([&](int read) { f.handed.push_back(read); }));
  EXPECT_FALSE(f.control.ReadActiveDeviceQuietly([&](int read) { f.handed.push_back(read); }))
      << "a second read while the first is on its way";
  // A value confirmed while the read was on its way is newer than what the read found.
  f.Device(f.display)["brightness"] = 50;

  f.sim.loop.Advance(QuietRead::kEnoughForARead);

  EXPECT_TRUE(f.handed.empty());
  EXPECT_EQ(f.Field(f.display, "brightness"), 50);
  // A dropped result must also release the hold on further reads, or tracking would stop for good
  // after the first such clash.
  EXPECT_TRUE(f.ReadAndWait()) << "the next read goes out once the last is back";
}

TEST(SnapToLevelTest, MovesToTheNeighbouringLevelInTheDirectionOfTheReference) {
  struct Case {
    int value;
    int reference;
    int snapped;
  };
  const Case cases[] = {
      {45, 40, 70},                  // up from the reference
      {65, 70, 40},                  // down from the reference
      {55, 55, 70},                  // equal to the reference counts as up
      {50, 55, 40},  {90, 20, 100},  // up to "max"
      {1, 20, 0},                    // down to "min"
      {40, 100, 40},                 // a level stays
  };
  // One device set serves the whole table, because the reference is passed in explicitly and the
  // display's recorded brightness plays no part in the snapping.
  ThreeDevices f;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.value << " against " << c.reference);
    EXPECT_EQ(SnapToLevel(DeviceRecord(f.Device(f.display)), c.value, c.reference), c.snapped);
  }
}

// A display record as a level list from any source may leave it: the range and the levels need
// not agree, and the gaps between levels can span the whole integer range.
struct LevelRecord {
  // Takes the range separately from the levels, unlike AddDisplayRecord, which derives it from the
  // ends of the list. That allows a range of 10..90 with levels at 0 and 100.
  LevelRecord(int32_t minimum, int32_t maximum, const std::vector<int32_t>& levels) {
    record["internal"] = true;
    record["min"] = minimum;
    record["max"] = maximum;
    for (int32_t level : levels)
      record["level"][level] = "";
  }
  Assoc record;
};

// The direction comes from comparing value and reference, and the nearest level on that side wins.
// From 0 down to the lowest integer is a distance of 2^31, one more than int32_t holds, so a
// distance kept in that type would overflow.
TEST(SnapToLevelTest, SnapsThroughTheListedLevelsInsideTheRangeWhateverTheGaps) {
  constexpr int32_t kLowest = std::numeric_limits<int32_t>::min();
  constexpr int32_t kHighest = std::numeric_limits<int32_t>::max();
  struct Case {
    const char* name;
    int32_t minimum, maximum;
    std::vector<int32_t> levels;
    int value, reference, snapped;
  };
  // Where no level in the range lies on the wanted side, the outermost one in that direction is
  // used, even if it is on the other side of the value. For 20 against 50 the level 0 is below the
  // minimum of 10, so the answer is 50.
  const Case cases[] = {
      {"down across a gap of 2^31", kLowest, 82, {82, 0, kLowest}, -5, 0, kLowest},
      {"up across a gap of 2^31", 0, kHighest, {kHighest, 0, 82}, 100, 82, kHighest},
      {"up to the next level of an unsorted list", kLowest, 82, {82, 0, kLowest}, 50, 0, 82},
      {"down to the next level of an unsorted list", kLowest, 82, {82, 0, kLowest}, 50, 82, 0},
      // A range wider than the levels (a second WMI listing once reset it to 0..100): no level
      // lies below 5, so the lowest level is the answer, not min - 1.
      {"no lower level", 0, 100, {10, 20, 30}, 5, 10, 10},
      {"no higher level", 0, 100, {10, 20, 30}, 98, 30, 30},
      // Levels outside the range are never sent.
      {"a level above max is skipped", 10, 90, {0, 50, 100}, 60, 50, 50},
      {"a level below min is skipped", 10, 90, {0, 50, 100}, 20, 50, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LevelRecord display(c.minimum, c.maximum, c.levels);
    EXPECT_EQ(SnapToLevel(DeviceRecord(display.record), c.value, c.reference), c.snapped);
  }
}

// The range ends, 3 and 99, are levels themselves, so there is one on either side of every value
// and the fallback to the other side cannot occur. For example, 50 against the reference 60 gives
// 17, but against 40 it gives 60.
TEST(SnapToLevelTest, EveryValueInTheRangeLandsOnAListedLevelOnTheSideOfItsReference) {
  const std::vector<int32_t> levels = {99, 3, 61, 17, 60};
  LevelRecord display(3, 99, levels);
  for (int reference : {3, 40, 60, 99}) {
    for (int value = 3; value <= 99; ++value) {
      SCOPED_TRACE(::testing::Message() << value << " against " << reference);
      const int snapped = SnapToLevel(DeviceRecord(display.record), value, reference);
      EXPECT_THAT(levels, ::testing::Contains(snapped));
      // Below the reference the level is at most the value, otherwise at least the value.
      if (value < reference) {
        EXPECT_LE(snapped, value);
      } else {
        EXPECT_GE(snapped, value);
      }
    }
  }
}

// With the range 10..90, the levels 0 and 5 fall below it and 100 above it. Nothing is left to
// snap to, so 45 comes back as it went in.
TEST(SnapToLevelTest, ADisplayWithoutALevelInItsRangeKeepsTheValue) {
  LevelRecord display(10, 90, {0, 5, 100});
  EXPECT_EQ(SnapToLevel(DeviceRecord(display.record), 45, 40), 45);
}

// Covers both kinds of device without a list: a display whose panel reports no levels and a
// monitor, which is never given any by its record builder.
TEST(SnapToLevelTest, LeavesDevicesWithoutALevelListAlone) {
  ThreeDevices f(20, std::nullopt);
  EXPECT_EQ(SnapToLevel(DeviceRecord(f.Device(f.display)), 45, 40), 45);
  EXPECT_EQ(SnapToLevel(DeviceRecord(f.Device(f.follower)), 45, 40), 45);
  // Reading must not give the record a level list.
  EXPECT_FALSE(f.Device(f.display).IsSet("level"));
}

}  // namespace
}  // namespace dimwell::test
