// The brightness target: proposals limited, snapped and dropped; device values taken as they are;
// the tray number following at once, or the program's own icon where there is nothing to show.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/running_program.h"

namespace dimwell::test {
namespace {

using ShellCall = sim::SimNotificationArea::ShellCall;

// Display #1 with the levels 0, 20, 40, 70 and 100 at 40 (the active device); display #2 without
// levels; monitor #3 (0..100) at its maximum; monitor #4 (10..80) at its minimum.
class TargetValueTest : public ::testing::Test {
 protected:
  // Starting the program makes its own calls to the notification area; they are dropped so that a
  // test sees only what it causes itself.
  TargetValueTest() {
    program.Start();
    program.sim.tray.ClearCalls();
  }

  // A failed ASSERT leaves only this helper, not the calling test. The calls made by the switch of
  // device are cleared as well.
  void Activate(int number) {
    program.Choose(number);
    ASSERT_EQ(program.state.activeKey, program.Key(number));
    program.sim.tray.ClearCalls();
  }
  void Propose(int value) { program.Controller().Target().ProposeTarget(value); }
  void Adopt(int value) { program.Controller().Target().AdoptReading(value); }

  RunningProgram program{
      Machine({{40, kFiveLevels}, {50, std::nullopt}}, {{0, 100, 100}, {10, 10, 80}})};
};

// Snapping follows the direction from the current target to the proposal, not the shortest
// distance. From 40 the proposal 45 lies nearest to 40 itself, yet it must go up to 70, or one
// wheel step could never leave a level.
TEST_F(TargetValueTest, ProposalsOnADisplayWithLevelsReachTheNeighbouringLevel) {
  struct Case {
    const char* name;
    int target;  // as the device reported it
    int proposal;
    int expected;
  };
  const Case cases[] = {
      {"one step up from a level", 40, 45, 70},
      {"one step down from a level", 70, 65, 40},
      {"a target between levels, up", 55, 60, 70},
      {"a target between levels, down", 55, 50, 40},
      {"down to the lowest level but one", 40, 35, 20},
      {"a supported level as it is", 20, 40, 40},
      {"far above, snapped up", 20, 90, 100},
      {"far below, snapped down", 70, 10, 0},
      {"above the highest level, limited", 70, 120, 100},
      {"below the lowest level, limited", 20, -5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A reading is not snapped, so it can put the target on 55, between two levels. It also makes
    // each case independent of the one before.
    Adopt(c.target);
    Propose(c.proposal);
    EXPECT_EQ(program.state.activeTarget, c.expected);
    EXPECT_TRUE(program.ShowsNumber(std::to_string(c.expected)));
  }
}

TEST_F(TargetValueTest, ADisplayWithoutLevelsTakesAnyValueInItsRange) {
  Activate(2);
  // Without levels only the range of 0 to 100 acts on a proposal: 47 and 3 stay, 130 becomes 100
  // and -5 becomes 0.
  const std::pair<int, int> proposals[] = {{47, 47}, {3, 3}, {130, 100}, {-5, 0}};
  for (const auto& [proposal, expected] : proposals) {
    SCOPED_TRACE(proposal);
    Propose(proposal);
    EXPECT_EQ(program.state.activeTarget, expected);
  }
}

TEST_F(TargetValueTest, AProposalThatMakesNoDifferenceLeavesTargetAndIconAlone) {
  struct Case {
    const char* name;
    int device;
    int step;
    int proposal;
    // Monitor #4 at 10 is at the bottom of 10..80, so (10 - 10) / 70 gives "0" although the target
    // is 10.
    int target;
    // In percent of the device's range (10..80 for monitor #4).
    const char* shown;
  };
  const Case cases[] = {
      {"a monitor at its maximum, wheel up", 3, 5, 105, 100, "100"},
      {"a monitor at its minimum 10, step 10, wheel down", 4, 10, 0, 10, "0"},
      {"a display at its highest level, wheel up", 1, 5, 105, 100, "100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Activate(c.device);
    Adopt(c.target);
    program.ChooseStep(c.step);
    // Choosing the device, the reading and the step may all touch the icon. Clearing here, after
    // them, lets the count below cover the proposal alone.
    program.sim.tray.ClearCalls();

    Propose(c.proposal);

    EXPECT_EQ(program.state.activeTarget, c.target);
    // The right number alone would not prove this, since a redraw with the same number looks
    // alike; the count shows that the icon was not modified at all.
    EXPECT_EQ(program.sim.tray.CountCalls(ShellCall::ModifyIcon), 0u);
    EXPECT_TRUE(program.ShowsNumber(c.shown));
  }
}

TEST_F(TargetValueTest, DeviceValuesAreTakenAsTheyAreWithTheirFontHeight) {
  // If both heights were equal, the height checks below would pass whichever one was used.
  ASSERT_NE(program.state.heightForThreeDigits, program.state.heightForTwoDigits);
  struct Case {
    int value;
    int height;
  };
  // Only 100 expects the three-digit height here; 130 has three digits too but keeps the two-digit
  // one.
  const Case cases[] = {
      {100, program.state.heightForThreeDigits},
      {7, program.state.heightForTwoDigits},
      {55, program.state.heightForTwoDigits},   // no level of the display: not snapped
      {130, program.state.heightForTwoDigits},  // above "max": not limited
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Adopt(c.value);
    EXPECT_EQ(program.state.activeTarget, c.value);
    EXPECT_TRUE(program.ShowsNumber(std::to_string(c.value)));
    EXPECT_EQ(program.Controller().trayIcon.Font().Height(), c.height);
  }
}

TEST_F(TargetValueTest, AProposalWhileTheMenuIsRebuiltShowsTheApplicationIcon) {
  // While starting, a proposal is dropped: the target stays at 40 and the number gives way to the
  // application icon. A reading is let through in the same state and brings the number back.
  program.state.runState = kRunStarting;

  Propose(70);

  EXPECT_EQ(program.state.activeTarget, 40);
  EXPECT_TRUE(program.ShowsApplicationIcon());
  EXPECT_EQ(program.Controller().trayIcon.Text(), "");

  // The menu builder's reading of the device still counts.
  Adopt(20);
  EXPECT_EQ(program.state.activeTarget, 20);
  EXPECT_TRUE(program.ShowsNumber("20"));
}

TEST_F(TargetValueTest, AnInactiveActiveDeviceShowsTheApplicationIconForAnyValue) {
  // The flag is written straight into the record, so the device stays the active one by key while
  // it counts as inactive.
  program.Record(1)["active"] = false;
  // Both ways of setting a value are refused here, unlike during a start, where a reading is
  // accepted. The target is still 40 after the first pass, so the second begins alike.
  for (const bool proposal : {true, false}) {
    SCOPED_TRACE(proposal);
    proposal ? Propose(70) : Adopt(70);
    EXPECT_EQ(program.state.activeTarget, 40);
    EXPECT_TRUE(program.ShowsApplicationIcon());
  }
}

TEST(TargetValueWithoutDeviceTest, NothingChangesWithoutAnActiveDevice) {
  RunningProgram program(Machine({}));
  AppController& controller = program.Start();
  program.sim.tray.ClearCalls();

  controller.Target().AdoptReading(50);
  controller.Target().ProposeTarget(50);

  // -1 is the target while no device is active. Neither call may replace it or reach the shell.
  EXPECT_EQ(program.state.activeTarget, -1);
  EXPECT_TRUE(program.sim.tray.Calls().empty());
}

TEST(TargetValueWithoutDeviceTest, AfterShutdownTheIconGetsTheApplicationPicture) {
  RunningProgram program(Machine({{40, kFiveLevels}}));
  AppController& controller = program.Start();
  controller.OnExitChosen();
  // The records are gone after the exit, so the reading has no device to look up. It must leave
  // the target at 40 and still set the icon.
  ASSERT_EQ(program.state.store, nullptr);

  controller.Target().AdoptReading(70);

  EXPECT_EQ(program.state.activeTarget, 40);
  EXPECT_EQ(controller.trayIcon.Icon(), ApplicationIcon(program.sim.tray.SmallIconSize()));
}

}  // namespace
}  // namespace dimwell::test
