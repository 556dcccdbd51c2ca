// The brightness loop: the target goes out on the next tick, a device that keeps failing is
// disabled on its sixteenth failed tick, tracking reads the active display on its own cadence, and
// the loop rests while the menu is rebuilt, after closing and in a steady state.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "support/running_program.h"

namespace dimwell::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr std::string_view kDisabled = " stopped responding and was disabled";
// The last failed tick that a device survives.
constexpr int kSurvivedFailures = 15;

// The user turns the wheel one notch up over the icon.
void WheelUp(RunningProgram& program) {
  program.PointerTo(kOnIcon);
  program.sim.pointer.Wheel(1);
  program.PointerTo(kOffIcon);
}

TEST(BrightnessLoopTest, AnActiveMonitorThatStopsAnsweringIsDisabledOnItsSixteenthFailedTick) {
  struct Case {
    const char* name;
    std::vector<MonitorSpec> monitors;
  };
  const Case cases[] = {
      {"the only device", {{0, 50, 100}}},
      {"another device takes over", {{0, 50, 100}, {0, 30, 100}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunningProgram program(Machine({}, c.monitors));
    AppController& controller = program.Start();
    program.SetMenuWords();
    controller.Menu().Rebuild();
    const std::string unplugged = program.Key(1);
    ASSERT_EQ(program.StoredActMon(), unplugged);
    program.PhysicalMonitor(1).unplugged = true;

    // Left alone while the target does not change.
    program.Ticks(20);
    EXPECT_EQ(program.Field(1, "errors"), 0);

    WheelUp(program);
    for (int tick = 1; tick <= kSurvivedFailures; ++tick) {
      program.Ticks(1);
      ASSERT_TRUE(program.IsActive(1)) << "tick " << tick;
      ASSERT_EQ(program.Field(1, "errors"), tick);
    }
    EXPECT_THAT(program.LogLinesWith(kDisabled), IsEmpty());

    program.Ticks(1);

    EXPECT_FALSE(program.IsActive(1));
    EXPECT_THAT(program.LogLinesWith(kDisabled),
                ElementsAre(program.Stamped("] ERROR!  Device #1 stopped responding and was "
                                            "disabled")));
    EXPECT_FALSE(program.DeviceItem(1).enabled);
    EXPECT_FALSE(program.DeviceItem(1).checked);
    EXPECT_FALSE(controller.brightnessTimer.Enabled()) << "nothing is left to send: it sleeps";
    if (c.monitors.size() == 1) {
      EXPECT_EQ(program.state.activeKey, "");
      EXPECT_EQ(program.StoredActMon(), "");
      EXPECT_TRUE(program.ShowsApplicationIcon());
    } else {
      EXPECT_EQ(program.state.activeKey, program.Key(2));
      EXPECT_EQ(program.StoredActMon(), program.Key(2));
      EXPECT_TRUE(program.DeviceItem(2).checked);
      EXPECT_EQ(program.state.activeTarget, 30);
      EXPECT_TRUE(program.ShowsNumber("30"));
    }

    // A disabled device is never contacted again.
    const size_t sent = program.sim.monitors.SetCalls().size();
    program.Ticks(5);
    EXPECT_EQ(program.sim.monitors.SetCalls().size(), sent);

    // The next notch wakes the loop for the device that took over.
    if (c.monitors.size() > 1) {
      WheelUp(program);
      program.Ticks(1);
      EXPECT_NE(program.state.activeTarget, 30);
      EXPECT_EQ(program.PhysicalMonitor(2).current,
                static_cast<uint32_t>(program.state.activeTarget));
    }
  }
}

TEST(BrightnessLoopTest, AFailingSynchronisedMonitorIsDisabledAndTheSelectionEmptied) {
  // Monitor #3 is the chosen active device; #1 and #2 follow it, and #1 stops answering.
  RunningProgram program(Machine({}, {{0, 50, 100}, {0, 50, 100}, {0, 50, 100}}));
  AppController& controller = program.Start();
  controller.syncBox.SetChecked(true);
  program.Choose(3);
  ASSERT_EQ(program.state.activeKey, program.Key(3));
  ASSERT_EQ(program.state.followerCount, 2);
  program.PhysicalMonitor(1).unplugged = true;

  WheelUp(program);
  program.Ticks(kSurvivedFailures);
  EXPECT_TRUE(program.IsActive(1));
  EXPECT_EQ(program.Field(3, "errors"), 0) << "the active device itself works";
  EXPECT_EQ(program.Field(3, "brightness"), 55);

  program.Ticks(1);

  EXPECT_FALSE(program.IsActive(1));
  EXPECT_THAT(program.LogLinesWith(kDisabled),
              ElementsAre(program.Stamped("] ERROR!  Device #1 stopped responding and "
                                          "was disabled")));
  // The selection was emptied, so the rebuilt menu chose the lowest-numbered active device.
  EXPECT_EQ(program.state.activeKey, program.Key(2));
  EXPECT_EQ(program.StoredActMon(), program.Key(2));
  EXPECT_EQ(program.state.followerCount, 1);
}

TEST(BrightnessLoopTest, TrackingReadsTheActiveDisplayOnTheFirstAndEveryNinthSuccessfulTick) {
  RunningProgram program(Machine({{40, std::nullopt}}));
  AppController& controller = program.Start();
  controller.trackBox.SetChecked(true);

  std::vector<size_t> reads;
  for (int tick = 1; tick <= 20; ++tick) {
    program.Ticks(1);
    reads.push_back(program.DisplayReads());
  }
  // Reads on the ticks 1, 10 and 19.
  EXPECT_THAT(reads, ElementsAre(1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3));

  // Failed ticks do not advance the cadence: five ticks whose value the panel refuses.
  program.sim.machine.panels[0].setResult = 5;
  controller.Target().ProposeTarget(60);
  program.Ticks(5);
  EXPECT_EQ(program.DisplayReads(), 3u);
  program.sim.machine.panels[0].setResult.reset();
  // The ticks 19 and 20 were the first two good ticks of a cycle of nine: seven more to go.
  std::vector<size_t> after;
  for (int tick = 1; tick <= 9; ++tick) {
    program.Ticks(1);
    after.push_back(program.DisplayReads());
  }
  // The first good tick also reads back the value it sent; the tracking read comes on the eighth.
  EXPECT_THAT(after, ElementsAre(4, 4, 4, 4, 4, 4, 4, 5, 5));
}

TEST(BrightnessLoopTest, TrackingAdoptsADisplayValueChangedElsewhereAndPassesItOn) {
  RunningProgram program(Machine({{40, std::nullopt}}, {{0, 40, 100}}));
  AppController& controller = program.Start();
  controller.syncBox.SetChecked(true);
  controller.trackBox.SetChecked(true);
  program.Ticks(1);

  // The laptop's own keys.
  program.sim.machine.panels[0].brightness = 60;
  program.Ticks(8);
  EXPECT_EQ(program.state.activeTarget, 40) << "not before the ninth successful tick";

  program.Ticks(1);

  EXPECT_EQ(program.Field(1, "brightness"), 60);
  EXPECT_EQ(program.state.activeTarget, 60);
  EXPECT_TRUE(program.ShowsNumber("60"));
  // The new target wakes the loop, whose next tick brings the other screens along.
  program.Ticks(1);
  EXPECT_THAT(program.DdcSent(), ElementsAre("60 to #2"));
  EXPECT_TRUE(program.sim.wmi.SetCalls().empty()) << "the adopted value is not sent back";
}

TEST(BrightnessLoopTest, ATargetSetWhileATrackingReadIsOutIsNotTakenBackByIt) {
  sim::SimMachine machine = Machine({{40, std::nullopt}});
  // The read answers half a tick after it left.
  machine.panels[0].callMs.readMs = kBrightnessTickMs / 2;
  RunningProgram program(std::move(machine));
  AppController& controller = program.Start();
  controller.trackBox.SetChecked(true);
  program.Ticks(1);
  program.sim.machine.panels[0].brightness = 60;  // the laptop's own keys
  program.Ticks(8);
  // Up to the moment the tracking read leaves.
  const size_t reads = program.DisplayReads();
  for (int ms = 0; ms < 1000 && program.DisplayReads() == reads; ++ms)
    program.sim.loop.Advance(1);
  ASSERT_EQ(program.DisplayReads(), reads + 1);

  controller.Target().ProposeTarget(30);
  program.Ticks(3);

  EXPECT_EQ(program.state.activeTarget, 30);
  EXPECT_EQ(program.Field(1, "brightness"), 30);
  EXPECT_THAT(program.sim.wmi.SetCalls(), ::testing::SizeIs(1));
}

TEST(BrightnessLoopTest, NoTrackingWithTheOptionOffOrAMonitorActive) {
  struct Case {
    const char* name;
    bool track;
    int active;
  };
  const Case cases[] = {
      {"tracking off", false, 1},
      {"a monitor active", true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunningProgram program(Machine({{40, std::nullopt}}, {{0, 70, 100}}));
    AppController& controller = program.Start();
    controller.trackBox.SetChecked(c.track);
    if (c.active != 1) program.Choose(c.active);
    const int target = program.state.activeTarget;

    program.sim.machine.panels[0].brightness = 60;
    program.Ticks(30);

    EXPECT_EQ(program.DisplayReads(), 0u);
    EXPECT_EQ(program.state.activeTarget, target);
  }
}

TEST(BrightnessLoopTest, TicksDoNothingWhileTheMenuIsRebuiltAndTheEndOfTheMuteWakesTheLoop) {
  RunningProgram program(Machine({}, {{0, 50, 100}}));
  AppController& controller = program.Start();
  controller.Target().AdoptReading(70);
  program.state.runState = kRunStarting;

  program.Ticks(5);

  EXPECT_THAT(program.DdcSent(), IsEmpty());
  EXPECT_FALSE(controller.brightnessTimer.Enabled())
      << "a muted program gives a tick nothing to do";

  // As the menu does when its rebuild or device choice ends.
  program.state.runState = kRunRunning;
  controller.Loop().Wake();
  program.Ticks(1);
  EXPECT_THAT(program.DdcSent(), ElementsAre("70 to #1"));
}

TEST(BrightnessLoopTest, OnceClosingHasBegunTheTimerStaysDisarmed) {
  RunningProgram program(Machine({}, {{0, 50, 100}}));
  AppController& controller = program.Start();
  controller.Target().AdoptReading(70);
  controller.OnSessionEnding();

  program.Ticks(1);
  EXPECT_FALSE(controller.brightnessTimer.Enabled());
  program.Ticks(10);

  EXPECT_THAT(program.DdcSent(), IsEmpty());
  EXPECT_FALSE(controller.brightnessTimer.Enabled());
}

TEST(BrightnessLoopTest, WithoutAUsableActiveDeviceATickSendsNothing) {
  struct Case {
    const char* name;
    std::vector<MonitorSpec> monitors;
    std::function<void(RunningProgram&)> situation;
  };
  const Case cases[] = {
      {"no device", {}, [](RunningProgram&) {}},
      {"no active device", {{0, 50, 100}}, [](RunningProgram& p) { p.state.activeKey.clear(); }},
      {"the active device inactive",
       {{0, 50, 100}},
       [](RunningProgram& p) { p.Record(1)["active"] = false; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunningProgram program(Machine({}, c.monitors));
    AppController& controller = program.Start();
    c.situation(program);
    program.state.activeTarget = 70;

    program.Ticks(3);

    EXPECT_TRUE(program.sim.monitors.SetCalls().empty());
    EXPECT_EQ(program.state.activeTarget, 70);
    EXPECT_FALSE(controller.brightnessTimer.Enabled()) << "with nothing to control the loop sleeps";
  }
}

TEST(BrightnessLoopTest, InASteadyStateTicksTouchNoDevice) {
  RunningProgram program(Machine({{40, kFiveLevels}}, {{0, 40, 100}, {10, 40, 80}}));
  AppController& controller = program.Start();
  controller.syncBox.SetChecked(true);
  // The first tick reads the followers back once.
  program.Ticks(1);
  const uint32_t reads2 = program.sim.monitors.BrightnessReads(program.Handle(2));
  const uint32_t reads3 = program.sim.monitors.BrightnessReads(program.Handle(3));
  const size_t queries = program.sim.wmi.Queries().size();

  program.Ticks(50);

  EXPECT_THAT(program.DdcSent(), IsEmpty());
  EXPECT_TRUE(program.sim.wmi.SetCalls().empty());
  EXPECT_EQ(program.sim.monitors.BrightnessReads(program.Handle(2)), reads2);
  EXPECT_EQ(program.sim.monitors.BrightnessReads(program.Handle(3)), reads3);
  EXPECT_EQ(program.sim.wmi.Queries().size(), queries);
}

// The loop sleeps while everything is confirmed; a notch whose drawing fails still wakes it.
TEST(BrightnessLoopTest, ANewTargetWakesTheSleepingLoopEvenWhenItsDrawingFails) {
  RunningProgram program(Machine({}, {{0, 50, 100}}));
  AppController& controller = program.Start();
  program.Ticks(3);
  ASSERT_FALSE(controller.brightnessTimer.Enabled()) << "settled: the loop sleeps";

  program.sim.text.fault.ThrowOnNextCall("no font");
  WheelUp(program);
  program.Ticks(1);

  EXPECT_NE(program.state.activeTarget, 50);
  EXPECT_THAT(program.DdcSent(),
              ElementsAre(std::to_string(program.state.activeTarget) + " to #1"));
}

TEST(BrightnessLoopTest, AnErrorNoBackEndExpectedEndsTheTickButNotTheLoop) {
  RunningProgram program(Machine({{40, std::nullopt}}));
  AppController& controller = program.Start();
  // A failure that is no scripting error escapes the WMI operation.
  program.sim.machine.connectFailure = "Class not registered";
  controller.Target().ProposeTarget(60);

  program.Ticks(1);

  EXPECT_THAT(program.LogLinesWith("Class not registered"), ::testing::SizeIs(1));
  EXPECT_FALSE(program.state.tickInProgress);
  EXPECT_TRUE(controller.brightnessTimer.Enabled());
  program.sim.machine.connectFailure.reset();
  program.Ticks(1);
  EXPECT_EQ(program.sim.machine.panels[0].brightness, 60);
}

}  // namespace
}  // namespace dimwell::test
