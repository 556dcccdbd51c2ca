// One wheel notch over the tray icon, from the pointer entering the icon to the monitors holding
// the new value, through the whole program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/running_program.h"

namespace dimwell::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(WheelNotchTest, ANotchOverTheIconReachesEveryMonitorOnTheNextTick) {
  // Monitor #1 is the active device; monitor #2 follows it under synchronisation.
  RunningProgram program(Machine({}, {{0, 50, 100}, {10, 30, 80}}));
  AppController& controller = program.Start();
  controller.syncBox.SetChecked(true);
  ASSERT_EQ(program.state.activeKey, program.Key(1));
  ASSERT_EQ(program.state.followerCount, 1);

  program.PointerTo(kOnIcon);
  ASSERT_NE(program.state.mouseHook, 0u);
  EXPECT_TRUE(program.sim.mouseHook.IsInstalled(program.state.mouseHook));

  // Away from the user: one step up, at once in the target and the icon, and the event is gone.
  EXPECT_TRUE(program.sim.pointer.Wheel(1));
  EXPECT_EQ(program.state.activeTarget, 55);
  EXPECT_TRUE(program.ShowsNumber("55"));
  EXPECT_EQ(controller.trayIcon.Font().Height(), program.state.heightForTwoDigits);
  EXPECT_THAT(program.DdcSent(), IsEmpty()) << "nothing is sent before the next tick";
  EXPECT_EQ(program.Field(1, "brightness"), 50);

  program.Ticks(1);

  EXPECT_THAT(program.DdcSent(), ElementsAre("55 to #1", "55 to #2"));
  for (int number : {1, 2}) {
    SCOPED_TRACE(number);
    EXPECT_EQ(program.Field(number, "brightness"), 55);
    EXPECT_EQ(program.Field(number, "errors"), 0);
    EXPECT_EQ(program.PhysicalMonitor(number).current, 55u);
  }

  // The hook stays while the pointer moves over the icon and goes with the first event off it.
  const platform::HookHandle hook = program.state.mouseHook;
  program.PointerTo({kOnIcon.x + 2, kOnIcon.y});
  EXPECT_EQ(program.state.mouseHook, hook);
  program.PointerTo(kOffIcon);
  EXPECT_EQ(program.state.mouseHook, 0u);
  EXPECT_EQ(program.sim.mouseHook.InstalledCount(), 0u);

  // Nothing more to send: the following ticks leave the monitors alone.
  program.Ticks(5);
  EXPECT_EQ(program.DdcSent().size(), 2u);
}

}  // namespace
}  // namespace dimwell::test
