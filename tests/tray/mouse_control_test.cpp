// Mouse control over the tray icon: the hook that hears the wheel while the pointer is over the
// icon, a tray host that reports the wheel itself, wheel steps to multiples of Step percent of the
// screen's range, the anti-blinding click with its one saved value.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "support/running_program.h"

namespace dimwell::test {
namespace {

using platform::MouseButton;
using ::testing::ElementsAre;

// Monitor #1 (0..100) at 70 is the active device; monitor #2 (20..60) at its minimum.
class MouseControlTest : public ::testing::Test {
 protected:
  // Starting the program here lets a test begin with a running controller and 70 as the active
  // target.
  MouseControlTest() { program.Start(); }

  // An ASSERT in a helper returns from the helper alone, so after a failure here the calling test
  // still runs on, with the failure recorded.
  void EnterIcon() {
    program.PointerTo(kOnIcon);
    ASSERT_NE(program.state.mouseHook, 0u);
  }
  void Click() { program.sim.pointer.ButtonUp(MouseButton::Left); }

  // Each triple is minimum, current value, maximum.
  RunningProgram program{Machine({}, {{0, 70, 100}, {20, 20, 60}})};
};

TEST_F(MouseControlTest, OneHookWhileThePointerStaysOverTheIcon) {
  EnterIcon();
  // EnterIcon has already installed a hook, so this further report of the pointer over the icon
  // must not install a second one.
  program.Controller().WheelHook()->OnPointerOverIcon();

  EXPECT_EQ(program.sim.mouseHook.InstallAttempts(), 1);
  EXPECT_EQ(program.sim.mouseHook.InstalledCount(), 1u);
}

TEST_F(MouseControlTest, AHookTheSystemRefusedIsTriedAgainAtTheNextEntry) {
  program.sim.mouseHook.refuseInstall = true;
  // A refused installation leaves the handle at 0, which is what lets the next report try again.
  // The refused attempt counts too, hence 2 attempts at the end.
  program.Controller().WheelHook()->OnPointerOverIcon();
  EXPECT_EQ(program.state.mouseHook, 0u);

  program.sim.mouseHook.refuseInstall = false;
  program.Controller().WheelHook()->OnPointerOverIcon();
  EXPECT_NE(program.state.mouseHook, 0u);
  EXPECT_EQ(program.sim.mouseHook.InstallAttempts(), 2);
}

// Both ways in are tried, the pointer report and the left click. Neither may install a hook, move
// the target or save a value for the click to bring back.
TEST(MouseControlGuardTest, NoHookAndNoClickWithoutAUsableActiveDevice) {
  struct Case {
    const char* name;
    std::vector<MonitorSpec> monitors;
    std::function<void(RunningProgram&)> situation;
  };
  const Case cases[] = {
      {"while the menu is rebuilt",
       {{0, 70, 100}},
       [](RunningProgram& p) { p.state.runState = kRunStarting; }},
      {"while closing", {{0, 70, 100}}, [](RunningProgram& p) { p.state.runState = kRunClosing; }},
      {"without any device", {}, [](RunningProgram&) {}},
      {"with the active device inactive",
       {{0, 70, 100}},
       [](RunningProgram& p) { p.Record(1)["active"] = false; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunningProgram program(Machine({}, c.monitors));
    AppController& controller = program.Start();
    c.situation(program);
    // The target is noted after the situation is set up, so the check holds without a device as
    // well, where 70 would be the wrong number to expect.
    const int target = program.state.activeTarget;

    controller.WheelHook()->OnPointerOverIcon();
    controller.Mouse().OnIconClicked(MouseButton::Left, kOnIcon);

    EXPECT_EQ(program.sim.mouseHook.InstallAttempts(), 0);
    EXPECT_EQ(program.state.activeTarget, target);
    EXPECT_EQ(program.state.valueBeforeDim, 0);
  }
}

// The proposals in percent as the wheel makes them, before any limit.
TEST(WheelStepTest, AStepGoesToTheNextMultipleOfStepInItsDirection) {
  // A step goes to the neighbouring multiple and does not add Step: 47 goes down to 45 and up to
  // 50. Only the sign of the notches counts, so 2 notches from 45 give 50 and not 55. Below zero
  // the direction must hold too: -7 goes down to -10 and up to -5, which division truncating
  // towards zero would get wrong. 100 becomes 105 because the limit is applied later.
  struct Case {
    int percent;
    int notches;
    int expected;
  };
  const Case cases[] = {
      {47, -1, 45}, {47, 1, 50},  {45, -1, 40}, {45, 1, 50},   {45, 2, 50}, {45, -2, 40},
      {45, 0, 45},  {-1, -1, -5}, {-1, 1, 0},   {-7, -1, -10}, {-7, 1, -5}, {100, 1, 105},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.percent << " turned by " << c.notches);
    EXPECT_EQ(StepPercent(c.percent, c.notches, 5), c.expected);
  }
}

TEST(WheelStepTest, PercentsAndValuesOfARange) {
  struct Case {
    int32_t min, max;
    int64_t value;
    int percent;
  };
  // Results are rounded to the nearest percent: 127 of 255 is 49.8 and gives 50, 1 of 255 is 0.39
  // and gives 0. Values outside the range are not limited: 10 in 20..60 lies 10 below a span of
  // 40, which is -25. In 50..50 the span is zero, so there is nothing to divide by, and the
  // expected answer is 50.
  const Case cases[] = {
      {0, 100, 47, 47},  {0, 100, -7, -7},  {0, 100, 130, 130}, {0, 255, 128, 50},
      {0, 255, 127, 50}, {0, 255, 1, 0},    {0, 255, 254, 100}, {0, 65535, 32768, 50},
      {20, 60, 30, 25},  {20, 60, 10, -25}, {50, 50, 50, 50},   {0, 65535, 65535, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.value << " of " << c.min << ".." << c.max);
    EXPECT_EQ(PercentOfRange(c.value, c.min, c.max), c.percent);
  }
  EXPECT_EQ(ValueOfPercent(55, 0, 255), 140) << "140.25";
  EXPECT_EQ(ValueOfPercent(10, 0, 255), 26) << "25.5, a half rounds up";
  EXPECT_EQ(ValueOfPercent(-5, 0, 100), -5);
  // 5 percent of the span of 40 is 2, added to the minimum of 20.
  EXPECT_EQ(ValueOfPercent(5, 20, 60), 22);
  EXPECT_EQ(ValueOfPercent(5, 7, 7), 7) << "an empty range has one value";
}

TEST_F(MouseControlTest, AWheelTurnStepsToTheNextMultipleOfStep) {
  // The proposals of a value outside the range are limited to it.
  struct Case {
    int target;
    int notches;
    int expected;
  };
  // The same steps as in the plain percent test, now limited to 0..100: -1 turned down proposes -5
  // and ends at 0, and 130 turned down proposes 125 and ends at 100.
  const Case cases[] = {
      {47, -1, 45}, {47, 1, 50}, {45, -1, 40}, {45, 1, 50},    {45, 2, 50}, {45, -2, 40},
      {45, 0, 45},  {-1, -1, 0}, {-1, 1, 0},   {-7, -1, 0},    {-7, 1, 0},  {100, 1, 100},
      {0, -1, 0},   {3, -1, 0},  {98, 1, 100}, {130, -1, 100},
  };
  EnterIcon();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.target << " turned by " << c.notches);
    // The target is set directly so that a case does not depend on where the one before it ended;
    // the hook stays the same throughout.
    program.state.activeTarget = c.target;

    EXPECT_TRUE(program.sim.pointer.Wheel(c.notches)) << "the wheel over the icon is swallowed";
    EXPECT_EQ(program.state.activeTarget, c.expected);
  }
  // A swallowed wheel must not also reach the window below, so nothing may have been passed on in
  // the whole loop.
  EXPECT_TRUE(program.sim.mouseHook.PassedOnEvents().empty());
}

// Monitors whose range is not 0..100 step by Step percent of it and show percent; the monitor and
// the device table keep the monitor's own units.
TEST(MouseControlRangeTest, AStepIsStepPercentOfTheRangeAndTheIconShowsPercent) {
  struct Case {
    const char* name;
    MonitorSpec monitor;
    int step;
    int notches;
    const char* shownBefore;
    int expected;
    const char* shownAfter;
  };
  // The step is made in percent and then turned into units: 128 of 255 shows 50, one step up is
  // 55, and 55 percent of 255 is 140.25, so 140. On 0..3 a step is smaller than one unit: from 1,
  // shown as 33, down to 30 percent is 0.9, which rounds back to 1. The target must still move, so
  // 0 is expected there, and likewise 1 for the step up from 0.
  const Case cases[] = {
      {"0..255 up", {0, 128, 255}, 5, 1, "50", 140, "55"},
      {"0..255 down", {0, 128, 255}, 5, -1, "50", 115, "45"},
      {"0..255 from the minimum", {0, 0, 255}, 5, 1, "0", 13, "5"},
      {"0..255 near the minimum", {0, 3, 255}, 5, -1, "1", 0, "0"},
      {"0..255 to the maximum", {0, 250, 255}, 5, 1, "98", 255, "100"},
      {"0..255 by 10", {0, 128, 255}, 10, 1, "50", 153, "60"},
      {"0..65535 up", {0, 32768, 65535}, 5, 1, "50", 36044, "55"},
      {"0..65535 down", {0, 32768, 65535}, 5, -1, "50", 29491, "45"},
      {"0..65535 from the maximum", {0, 65535, 65535}, 5, -1, "100", 62258, "95"},
      {"0..65535 by 1", {0, 0, 65535}, 1, 1, "0", 655, "1"},
      {"20..60 up", {20, 20, 60}, 5, 1, "0", 22, "5"},
      {"0..3, less than a unit a step", {0, 0, 3}, 5, 1, "0", 1, "33"},
      {"0..3 down", {0, 1, 3}, 5, -1, "33", 0, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunningProgram program(Machine({}, {c.monitor}));
    AppController& controller = program.Start();
    program.ChooseStep(c.step);
    // The number shown before the turn is checked first, since the step starts from that rounded
    // percent.
    ASSERT_TRUE(program.ShowsNumber(c.shownBefore));
    program.PointerTo(kOnIcon);

    EXPECT_TRUE(program.sim.pointer.Wheel(c.notches));

    EXPECT_EQ(program.state.activeTarget, c.expected);
    EXPECT_TRUE(program.ShowsNumber(c.shownAfter));
    // The font height follows the text shown, not the monitor's value: only "100" takes the
    // three-digit height. A target of 140 that shows "55" uses the height for two digits, as does
    // a single digit such as "5".
    EXPECT_EQ(controller.trayIcon.Font().Height(), std::string_view(c.shownAfter) == "100"
                                                       ? program.state.heightForThreeDigits
                                                       : program.state.heightForTwoDigits);
    // The target and the icon change with the turn itself; the monitor and its record are compared
    // after a tick, and both must hold the monitor's units, 140 and not 55.
    program.Ticks(1);
    EXPECT_EQ(program.PhysicalMonitor(1).current, static_cast<uint32_t>(c.expected));
    EXPECT_EQ(program.Field(1, "brightness"), c.expected);
  }
}

TEST(MouseControlRangeTest, TheDumpKeepsTheMonitorsOwnUnits) {
  RunningProgram program(Machine({}, {{0, 128, 255}}));
  program.Start();
  program.PointerTo(kOnIcon);
  program.sim.pointer.Wheel(1);
  program.Ticks(1);

  const std::string dump = program.state.store->Dump(program.sim.locale, false, "", false);
  // 140 is 55 percent of 255 and 255 is the maximum, so finding both shows that the record was not
  // converted to percent. The dump is printed if a number is missing.
  EXPECT_NE(dump.find("140"), std::string::npos) << dump;
  EXPECT_NE(dump.find("255"), std::string::npos) << dump;
}

// A panel's levels still catch every step: the step's proposal snaps to the neighbouring level.
TEST(MouseControlLevelsTest, AStepOnAPanelWithLevelsReachesTheNeighbouringLevel) {
  struct Case {
    const char* name;
    int32_t max;
    std::vector<int32_t> levels;
    int from;
    int notches;
    int expected;
    const char* shown;
  };
  // Taking the nearest level alone would get stuck: 102 of 255 is 40 percent, a step up proposes
  // 45 percent or 115, and the level nearest to that is 102 again. The step must therefore go on
  // to the next level in its direction, 178, shown as 70. In the same way 45 turned up proposes
  // 50, nearer to 40 than to 70, and must still reach 70.
  const Case cases[] = {
      {"0..100 up", 100, kFiveLevels, 40, 1, 70, "70"},
      {"0..100 down", 100, kFiveLevels, 40, -1, 20, "20"},
      {"0..100 up from between levels", 100, kFiveLevels, 45, 1, 70, "70"},
      {"0..255 up", 255, {0, 51, 102, 178, 255}, 102, 1, 178, "70"},
      {"0..255 down", 255, {0, 51, 102, 178, 255}, 102, -1, 51, "20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunningProgram program(Machine({{40, kFiveLevels}}));
    program.Start();
    Assoc& record = program.Record(1);
    record["max"] = c.max;
    // The levels recorded at startup have to go first, or the case's own levels would be added to
    // them.
    record.Remove("level");
    for (const int32_t level : c.levels)
      DeviceRecord(record).AddSupportedLevel(level);
    // Set after the levels are in place and before the pointer enters, so that the turn starts
    // from the case's value.
    program.state.activeTarget = c.from;
    program.PointerTo(kOnIcon);

    EXPECT_TRUE(program.sim.pointer.Wheel(c.notches));

    EXPECT_EQ(program.state.activeTarget, c.expected);
    EXPECT_TRUE(program.ShowsNumber(c.shown));
  }
}

TEST_F(MouseControlTest, TheStepFollowsTheStepSetting) {
  // With a step of 10 the two notches go from 70 to 60 and on to 50; the default step would give
  // other stops.
  program.ChooseStep(10);
  EnterIcon();
  program.sim.pointer.Wheel(-1);
  EXPECT_EQ(program.state.activeTarget, 60);
  program.sim.pointer.Wheel(-1);
  EXPECT_EQ(program.state.activeTarget, 50);
}

TEST_F(MouseControlTest, TheReverseWheelOptionTurnsEachNotchTheOtherWay) {
  program.Controller().invertWheelBox.SetChecked(true);
  EnterIcon();
  // 45 is a multiple of the step, so one reversed notch up gives 40, the two reversed notches down
  // give 45 and 50, and after the option is cleared a notch up gives 55. The hook stays installed
  // meanwhile, so the option has to be read for each turn.
  program.state.activeTarget = 45;
  EXPECT_TRUE(program.sim.pointer.Wheel(1));
  EXPECT_EQ(program.state.activeTarget, 40) << "away from the user now lowers";
  EXPECT_TRUE(program.sim.pointer.Wheel(-1));
  EXPECT_TRUE(program.sim.pointer.Wheel(-1));
  EXPECT_EQ(program.state.activeTarget, 50) << "towards the user now raises";
  program.Controller().invertWheelBox.SetChecked(false);
  EXPECT_TRUE(program.sim.pointer.Wheel(1));
  EXPECT_EQ(program.state.activeTarget, 55) << "the option acts at once";
}

TEST_F(MouseControlTest, EventsOverTheIconOtherThanTheWheelArePassedOn) {
  EnterIcon();
  const platform::HookHandle hook = program.state.mouseHook;

  program.PointerTo({kOnIcon.x + 1, kOnIcon.y + 1});

  // Only the move within the icon is listed, as the move that entered the icon came before there
  // was a hook to hear it.
  ASSERT_EQ(program.sim.mouseHook.PassedOnEvents().size(), 1u);
  EXPECT_EQ(program.sim.mouseHook.PassedOnEvents()[0].hook, hook);
  EXPECT_EQ(program.sim.mouseHook.PassedOnEvents()[0].event.kind, platform::MouseEvent::Kind::Move);
  EXPECT_EQ(program.state.mouseHook, hook);
}

TEST_F(MouseControlTest, AWheelTurnOffTheIconReachesItsWindowAndRemovesTheHook) {
  EnterIcon();
  const platform::HookHandle hook = program.state.mouseHook;
  // SetCursorPos moves the cursor without any mouse event. The wheel is therefore the first event
  // the hook hears with the pointer off the icon, and it both goes on to its window and tells the
  // leaving.
  program.sim.tray.SetCursorPos(kOffIcon);

  EXPECT_FALSE(program.sim.pointer.Wheel(1));

  EXPECT_EQ(program.state.activeTarget, 70);
  EXPECT_EQ(program.state.mouseHook, 0u);
  EXPECT_EQ(program.sim.mouseHook.InstalledCount(), 0u);
  ASSERT_EQ(program.sim.mouseHook.PassedOnEvents().size(), 1u);
  EXPECT_EQ(program.sim.mouseHook.PassedOnEvents()[0].event.kind,
            platform::MouseEvent::Kind::Wheel);
  EXPECT_EQ(program.sim.mouseHook.PassedOnEvents()[0].hook, hook);
}

TEST_F(MouseControlTest, APointerBackOnTheIconWithinOneLeaveCheckGetsTheWheelAgain) {
  EnterIcon();
  // Off the icon and straight back, quicker than the icon's 20 ms leave check notices.
  program.PointerTo(kOffIcon);
  // The hook heard the move off the icon and was removed for it at once, so the return has to
  // install a new one without waiting for the leave check.
  ASSERT_EQ(program.state.mouseHook, 0u);
  program.PointerTo(kOnIcon);

  EXPECT_NE(program.state.mouseHook, 0u);
  EXPECT_TRUE(program.sim.pointer.Wheel(1));
  EXPECT_EQ(program.state.activeTarget, 75);
}

// The hook answers on a thread of its own: a GUI thread stuck in a slow device call keeps neither
// the hook's answer nor the user's windows waiting, only the step, which follows when the GUI
// thread next takes messages.
TEST_F(MouseControlTest, TheHookAnswersAtOnceWhileTheGuiThreadIsBusy) {
  EnterIcon();
  const platform::HookHandle hook = program.state.mouseHook;
  const uint64_t start = program.sim.loop.TickCount64();
  // Keeps the hook's answer together with the time it was given, so the test can tell an immediate
  // answer from one that waited for the GUI thread.
  struct Answer {
    bool swallowed = false;
    uint64_t at = 0;
  };
  Answer onIcon;
  Answer offIcon;
  // Both turns fall within the 1000 ms sleep posted below: at 100 ms with the pointer on the icon,
  // at 200 ms with the pointer off it.
  program.sim.loop.AtOtherThread(100, [&] {
    onIcon = {program.sim.pointer.Wheel(1), program.sim.loop.TickCount64()};
  });
  program.sim.loop.AtOtherThread(200, [&] {
    program.sim.tray.SetCursorPos(kOffIcon);
    offIcon = {program.sim.pointer.Wheel(1), program.sim.loop.TickCount64()};
  });
  program.sim.loop.Post([&] { program.sim.loop.Sleep(1000); });  // a slow device call

  // This run is taken up by the sleeping task. What the hook's thread reports meanwhile is queued
  // and has to wait for the next run, so the target and the handle are still the old ones after
  // it.
  program.sim.loop.RunPending();
  EXPECT_TRUE(onIcon.swallowed);
  EXPECT_EQ(onIcon.at, start + 100);
  EXPECT_FALSE(offIcon.swallowed) << "off the icon the wheel is its window's";
  EXPECT_EQ(offIcon.at, start + 200);
  EXPECT_EQ(program.state.activeTarget, 70) << "the GUI thread has not taken the notch yet";
  EXPECT_EQ(program.state.mouseHook, hook);

  // The reports are taken in the order they were made: first the notch, 70 to 75, then the
  // leaving, which removes the hook. The notch counts although the cursor is off the icon by the
  // time the GUI thread handles it.
  program.sim.loop.RunPending();
  EXPECT_EQ(program.state.activeTarget, 75);
  EXPECT_EQ(program.state.mouseHook, 0u) << "the pointer left";
  EXPECT_EQ(program.sim.mouseHook.InstalledCount(), 0u);
}

// The hook's signs of life are counted, not timed: the GUI thread takes the shell's report of a
// movement long after the hook heard it when it was stuck meanwhile, and the hook is live all the
// same.
// The log is the GUI thread's: an error on the hook's thread is handed over and written there
// under the hook's name, and the event, which the program failed to judge, goes on to its window.
TEST_F(MouseControlTest, AnErrorOnTheHooksThreadIsLoggedByTheGuiThreadAndTheEventGoesOn) {
  EnterIcon();
  const platform::HookHandle hook = program.state.mouseHook;
  // The hook's thread asks for the cursor position to judge an event, so this makes the judging
  // itself fail. The fault lasts for one call, which is why the second turn below works with the
  // same hook.
  program.sim.tray.cursorFault.ThrowOnNextCall("no cursor");

  EXPECT_FALSE(program.sim.pointer.Wheel(1));
  EXPECT_THAT(program.LogLinesWith("ERROR!"),
              ElementsAre(program.Stamped("] ERROR!  MouseHookProc failed: no cursor")));
  EXPECT_EQ(program.state.activeTarget, 70);
  ASSERT_EQ(program.sim.mouseHook.PassedOnEvents().size(), 1u);
  EXPECT_EQ(program.sim.mouseHook.PassedOnEvents()[0].hook, hook);

  EXPECT_TRUE(program.sim.pointer.Wheel(1));
  EXPECT_EQ(program.state.activeTarget, 75);
}

TEST_F(MouseControlTest, AHookThatHeardMovesWhileTheGuiThreadWasStuckIsKept) {
  EnterIcon();
  const platform::HookHandle hook = program.state.mouseHook;
  program.sim.loop.AtOtherThread(100, [&] {
    // Dispatch gives the move to the hook alone, without the shell's report that PointerTo would
    // bring, so the test can make that report later by hand.
    program.sim.mouseHook.Dispatch({.kind = platform::MouseEvent::Kind::Move, .at = kOnIcon});
  });
  program.sim.loop.Post([&] { program.sim.loop.Sleep(1000); });
  program.sim.loop.RunPending();

  // The shell's report of that movement.
  program.Controller().WheelHook()->OnPointerOverIcon();
  EXPECT_EQ(program.state.mouseHook, hook);
  EXPECT_EQ(program.sim.mouseHook.InstallAttempts(), 1);
}

// A report of leaving has to be matched to the hook that made it. Taken as it comes, the old
// hook's report would remove the hook just installed, and the wheel would be dead with the pointer
// on the icon.
TEST_F(MouseControlTest, ALeavingToldByAHookSinceReplacedLeavesTheNewOneInPlace) {
  EnterIcon();
  program.sim.loop.Post([&] {
    // The old hook finds the pointer off the icon while the GUI thread is busy, and before the GUI
    // thread takes the report the pointer is back and the hook has been replaced.
    program.sim.tray.SetCursorPos(kOffIcon);
    // This runs inside a GUI task, so the leaving told by this turn stays queued until the task is
    // over and the hook has been replaced.
    program.sim.pointer.Wheel(1);
    program.sim.tray.SetCursorPos(kOnIcon);
    program.Controller().WheelHook()->RemoveWheelHook();
    program.Controller().WheelHook()->OnPointerOverIcon();
  });
  program.sim.loop.RunPending();
  const platform::HookHandle replaced = program.state.mouseHook;
  ASSERT_NE(replaced, 0u);

  // The old hook's report is taken in this run and must change nothing.
  program.sim.loop.RunPending();
  EXPECT_EQ(program.state.mouseHook, replaced);
  EXPECT_TRUE(program.sim.pointer.Wheel(1));
  EXPECT_EQ(program.state.activeTarget, 75);
}

TEST(MouseControlDroppedHookTest, AHookTheSystemDroppedIsReplacedAtTheNextMoveOverTheIcon) {
  struct Case {
    const char* name;
    std::function<void(RunningProgram&)> move;
  };
  // The cases differ in what the program can notice: no leaving at all, a leaving too short for
  // the leave check, and one the leave check can see. All three must end with one new hook and a
  // single logged failure.
  const Case cases[] = {
      {"the pointer stays on the icon",
       [](RunningProgram& p) {
         p.PointerTo({kOnIcon.x + 1, kOnIcon.y});
       }},
      {"the pointer leaves and comes back within one leave check",
       [](RunningProgram& p) {
         p.PointerTo(kOffIcon);
         p.PointerTo(kOnIcon);
       }},
      {"the pointer leaves and comes back later",
       [](RunningProgram& p) {
         p.PointerTo(kOffIcon);
         // Enough time for the leave check to run while the pointer is away.
         p.sim.loop.Advance(kLeaveCheckIntervalMs);
         p.PointerTo(kOnIcon);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunningProgram program(Machine({}, {{0, 70, 100}}));
    program.Start();
    program.PointerTo(kOnIcon);
    const platform::HookHandle dropped = program.state.mouseHook;
    ASSERT_NE(dropped, 0u);
    // The GUI thread stalls in a device call while the user works the mouse.
    program.sim.mouseHook.Drop(dropped);
    // A hook counts as dropped only once it has been silent for this long, so without the wait the
    // next report would leave the dead handle in place.
    program.sim.loop.Advance(kHookSilenceMs);
    EXPECT_FALSE(program.sim.pointer.Wheel(1)) << "nobody hears the wheel";

    c.move(program);

    EXPECT_NE(program.state.mouseHook, 0u);
    EXPECT_NE(program.state.mouseHook, dropped);
    EXPECT_EQ(program.sim.mouseHook.InstalledCount(), 1u);
    EXPECT_TRUE(program.sim.pointer.Wheel(1));
    EXPECT_EQ(program.state.activeTarget, 75);
    // The program still tries to remove the dropped handle, and the system no longer knows it. The
    // failure is logged once and does not stop the new hook from being installed.
    EXPECT_THAT(
        program.LogLinesWith("mouse hook"),
        ElementsAre(program.Stamped("] Could not remove the mouse hook: Invalid hook handle")));
  }
}

TEST_F(MouseControlTest, AHookThatHearsTheMovesIsKeptHoweverLongThePointerRests) {
  EnterIcon();
  const platform::HookHandle hook = program.state.mouseHook;
  // The first point repeats the pointer's place and the second is one pixel away. In both the hook
  // hears the move despite ten times the silence limit, so the shell's report finds a live hook
  // and no second installation is made.
  for (const platform::ScreenPoint at :
       {kOnIcon, platform::ScreenPoint{kOnIcon.x + 1, kOnIcon.y}}) {
    program.sim.loop.Advance(10 * kHookSilenceMs);
    program.PointerTo(at);
  }
  EXPECT_EQ(program.state.mouseHook, hook);
  EXPECT_EQ(program.sim.mouseHook.InstallAttempts(), 1);
}

TEST_F(MouseControlTest, OnlyAReportLongAfterTheHookLastHeardReplacesIt) {
  // Reports of movements made before the hook existed come without the hook hearing them.
  EnterIcon();
  const platform::HookHandle live = program.state.mouseHook;
  // One millisecond short of the limit the hook is kept; at exactly the limit it is replaced. The
  // report in between does not restart the count, since the single millisecond that follows is
  // enough.
  program.sim.loop.Advance(kHookSilenceMs - 1);
  // Calling this directly stands for a shell report of a movement that the hook itself did not
  // hear.
  program.Controller().WheelHook()->OnPointerOverIcon();
  EXPECT_EQ(program.state.mouseHook, live);

  program.sim.loop.Advance(1);
  program.Controller().WheelHook()->OnPointerOverIcon();
  EXPECT_NE(program.state.mouseHook, live);
  EXPECT_EQ(program.sim.mouseHook.InstalledCount(), 1u);
  EXPECT_TRUE(program.LogLinesWith("mouse hook").empty()) << "a live hook is removed cleanly";
}

TEST(MouseControlUnhookTest, AFailedUnhookForgetsTheHookAndTheWheelStillWorks) {
  struct Case {
    const char* name;
    std::function<void(RunningProgram&)> unhook;
    const char* logged;
  };
  const Case cases[] = {
      {"the system refuses to remove the hook as the pointer leaves",
       [](RunningProgram& p) {
         // The hook still exists here and the system refuses to let go of it, whereas in the
         // second case the hook is already gone when the program removes it.
         p.sim.mouseHook.refuseRemove = true;
         p.PointerTo(kOffIcon);
       },
       "] Could not remove the mouse hook: Access is denied"},
      {"the system dropped the hook before the unhook",
       [](RunningProgram& p) {
         p.sim.mouseHook.Drop(p.state.mouseHook);
         p.Controller().WheelHook()->RemoveWheelHook();
       },
       "] Could not remove the mouse hook: Invalid hook handle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunningProgram program(Machine({}, {{0, 70, 100}}));
    program.Start();
    program.PointerTo(kOnIcon);

    c.unhook(program);

    // The handle is cleared even though the removal failed. If it were kept, the next entry would
    // take it for an installed hook.
    EXPECT_EQ(program.state.mouseHook, 0u);
    EXPECT_THAT(program.LogLinesWith("mouse hook"), ElementsAre(program.Stamped(c.logged)));
    // Removal works again from here on, and the pointer goes through a full leaving and return, so
    // the wheel is tried on a newly entered icon.
    program.sim.mouseHook.refuseRemove = false;
    program.PointerTo(kOffIcon);
    program.sim.loop.Advance(kLeaveCheckIntervalMs);
    program.PointerTo(kOnIcon);
    EXPECT_TRUE(program.sim.pointer.Wheel(-1));
    // One notch makes one step, 70 to 65, whatever became of the earlier hook.
    EXPECT_EQ(program.state.activeTarget, 65);
  }
}

// The simulated text rasteriser, made to fail on demand as drawing can (no memory for the picture).
class FailingText final : public platform::TextRasteriser {
 public:
  // Keeps a reference only, so the wrapped rasteriser must outlive this object.
  explicit FailingText(platform::TextRasteriser& inner) : inner_(inner) {}
  platform::TextExtent Measure(const platform::FontSpec& font, std::string_view text) override {
    return inner_.Measure(font, text);
  }
  platform::CoverageImage RenderAntialiased(const platform::FontSpec& font, std::string_view text,
                                            int width, int height) override {
    // Only the antialiased drawing can fail; measuring and plain drawing go through untouched. The
    // flag is read at each call, so a test can switch the failure on and off while the program
    // runs.
    if (fail) throw std::runtime_error("no memory for the picture");
    return inner_.RenderAntialiased(font, text, width, height);
  }
  platform::CoverageImage RenderPlain(const platform::FontSpec& font, std::string_view text,
                                      int width, int height) override {
    return inner_.RenderPlain(font, text, width, height);
  }

  bool fail = false;

 private:
  platform::TextRasteriser& inner_;
};

// The program on one monitor (0..100) at 70, drawing through FailingText.
class MouseControlErrorTest : public ::testing::Test {
 protected:
  // Builds the controller by hand because it must be given `seams`, with the failing rasteriser in
  // it, in place of the simulated platform's own set.
  MouseControlErrorTest() {
    program.controller = std::make_unique<AppController>(
        seams, program.sim.detector, program.state, program.application, program.settingsStore);
    program.controller->Startup();
  }
  // The controller holds on to `seams` until it is gone.
  ~MouseControlErrorTest() override { program.controller.reset(); }

  // The values are given by position, so their order must match the fields of Platform; everything
  // but the rasteriser is taken over from `p`.
  static platform::Platform WithText(const platform::Platform& p, platform::TextRasteriser& text) {
    return {p.loop,      p.system, p.locale,      p.crypto,  p.shell,        p.tray,
            p.mouseHook, text,     p.colorDialog, p.workers, p.screenChanges};
  }

  // The order of these members matters: `text` wraps a part of `program`, and `seams` refers to
  // `text`. They are destroyed in reverse, so `program` outlives both, and a controller left
  // inside it would outlast the seams it uses.
  RunningProgram program{Machine({}, {{0, 70, 100}})};
  FailingText text{program.sim.text};
  const platform::Platform seams = WithText(program.sim.Seams(), text);
};

// The hook answered the notch before the GUI thread handled it, so the notch is the program's even
// though its handling failed.
TEST_F(MouseControlErrorTest, ANotchWhoseRedrawFailsIsLoggedAndTheNextOneWorks) {
  program.PointerTo(kOnIcon);
  const platform::HookHandle hook = program.state.mouseHook;
  ASSERT_NE(hook, 0u);

  text.fail = true;
  EXPECT_TRUE(program.sim.pointer.Wheel(1)) << "answered before the GUI thread took the notch";
  // The drawing fails on the GUI thread, yet the line carries the same name as an error on the
  // hook's thread. The notch was already swallowed and so must not appear among the events passed
  // on.
  EXPECT_THAT(
      program.LogLinesWith("ERROR!"),
      ElementsAre(program.Stamped("] ERROR!  MouseHookProc failed: no memory for the picture")));
  EXPECT_TRUE(program.sim.mouseHook.PassedOnEvents().empty());

  text.fail = false;
  EXPECT_TRUE(program.sim.pointer.Wheel(1));
  EXPECT_EQ(program.state.mouseHook, hook);
  // The failed notch had moved the target to 75 before its redraw failed, so the second one ends
  // at 80, and the icon catches up with it.
  EXPECT_EQ(program.state.activeTarget, 80);
  EXPECT_TRUE(program.ShowsNumber("80"));
  program.Ticks(1);
  EXPECT_EQ(program.PhysicalMonitor(1).current, 80u);
}

// A tray host that reports the wheel over the icon itself (Linux): no hook, no pointer movement.
class HostWheelTest : public ::testing::Test {
 protected:
  HostWheelTest() {
    program.controller = std::make_unique<AppController>(
        seams, program.sim.detector, program.state, program.application, program.settingsStore);
    program.controller->Startup();
  }
  ~HostWheelTest() override { program.controller.reset(); }

  // The null pointer in the hook's place is what tells the controller that there is no hook;
  // WheelHook() is then null, and a test must not call through it.
  static platform::Platform WithoutHook(const platform::Platform& p) {
    return {p.loop,  p.system, p.locale,      p.crypto,  p.shell,        p.tray,
            nullptr, p.text,   p.colorDialog, p.workers, p.screenChanges};
  }

  // The second monitor, 128 in 0..255, serves the test of a wider range.
  RunningProgram program{Machine({}, {{0, 70, 100}, {0, 128, 255}})};
  const platform::Platform seams = WithoutHook(program.sim.Seams());
};

TEST_F(HostWheelTest, TheHostsWheelTurnStepsAtOnceWithoutAnyHook) {
  EXPECT_EQ(program.Controller().WheelHook(), nullptr);
  program.PointerTo(kOnIcon);
  EXPECT_EQ(program.state.mouseHook, 0u);
  EXPECT_EQ(program.sim.mouseHook.InstallAttempts(), 0);

  // The host's turn comes straight to the program, so the target is compared without running the
  // loop first.
  program.sim.tray.HostWheel(1);
  EXPECT_EQ(program.state.activeTarget, 75);
  EXPECT_TRUE(program.ShowsNumber("75"));
  program.sim.tray.HostWheel(-3);
  EXPECT_EQ(program.state.activeTarget, 70) << "one step per turn, whatever its notches";
  program.sim.tray.HostWheel(0);
  EXPECT_EQ(program.state.activeTarget, 70);

  program.Controller().invertWheelBox.SetChecked(true);
  program.sim.tray.HostWheel(1);
  // From 70 a turn of 1 now goes down to 65.
  EXPECT_EQ(program.state.activeTarget, 65)
      << "the reverse option holds for the host's turns as well";

  program.Ticks(1);
  EXPECT_EQ(program.PhysicalMonitor(1).current, 65u);
  EXPECT_EQ(program.sim.mouseHook.InstallAttempts(), 0);
}

TEST_F(HostWheelTest, ATurnWithoutAUsableActiveDeviceDoesNothing) {
  struct Case {
    const char* name;
    std::function<void(RunningProgram&)> situation;
  };
  const Case cases[] = {
      {"while the menu is rebuilt", [](RunningProgram& p) { p.state.runState = kRunStarting; }},
      {"while closing", [](RunningProgram& p) { p.state.runState = kRunClosing; }},
      {"with the active device inactive", [](RunningProgram& p) { p.Record(1)["active"] = false; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One program serves all cases, so the run state and the active flag are put back after each;
    // otherwise a later case would be blocked by an earlier one's situation.
    const int before = program.state.runState;
    c.situation(program);
    program.sim.tray.HostWheel(1);
    EXPECT_EQ(program.state.activeTarget, 70);
    EXPECT_TRUE(program.ShowsNumber("70"));
    program.state.runState = before;
    program.Record(1)["active"] = true;
  }
}

TEST_F(HostWheelTest, ATurnOnAWiderRangeStepsInPercentToo) {
  program.Choose(2);
  ASSERT_EQ(program.state.activeTarget, 128);
  ASSERT_TRUE(program.ShowsNumber("50"));

  program.sim.tray.HostWheel(1);

  // 128 shows as 50, the step goes to 55 percent, and that is 140 units; adding 5 units would have
  // given 133.
  EXPECT_EQ(program.state.activeTarget, 140);
  EXPECT_TRUE(program.ShowsNumber("55"));
}

TEST_F(MouseControlTest, EveryEdgeOfTheIconCountsAsOverIt) {
  struct Case {
    platform::ScreenPoint at;
    bool over;
  };
  const Case cases[] = {
      {{kIconRect.left, kIconRect.top}, true},         {{kIconRect.right, kIconRect.bottom}, true},
      {{kIconRect.right, kIconRect.top}, true},        {{kIconRect.left, kIconRect.bottom}, true},
      {{kIconRect.right + 1, kIconRect.top}, false},   {{kIconRect.left - 1, kIconRect.top}, false},
      {{kIconRect.left, kIconRect.bottom + 1}, false}, {{kIconRect.left, kIconRect.top - 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.at.x << "," << c.at.y);
    // The hook is installed by a direct report, wherever the cursor is, so that the points off the
    // icon are also judged by an installed hook.
    program.Controller().WheelHook()->OnPointerOverIcon();
    ASSERT_NE(program.state.mouseHook, 0u);
    program.sim.tray.SetCursorPos(c.at);

    // Three answers must agree at each point: the GUI thread's own check, the hook's verdict on
    // the wheel, and whether the hook is still there afterwards.
    EXPECT_EQ(program.Controller().WheelHook()->PointerOverIcon(), c.over);
    EXPECT_EQ(program.sim.pointer.Wheel(1), c.over);
    EXPECT_EQ(program.state.mouseHook != 0, c.over);
    // At points on the icon the hook is still installed and has to go, so that the next case
    // starts with a new one.
    program.Controller().WheelHook()->RemoveWheelHook();
  }
}

// The hook answers from the rectangle it last had, so it takes the first turn after the shell lost
// the icon; the GUI thread, asking the shell afresh, makes that turn the pointer's leaving.
TEST_F(MouseControlTest, AnIconTheShellCannotLocateCountsAsOff) {
  EnterIcon();
  program.sim.tray.iconRect = std::nullopt;

  EXPECT_TRUE(program.sim.pointer.Wheel(1));
  EXPECT_FALSE(program.sim.pointer.Wheel(1)) << "the hook is gone";

  // The first turn was swallowed but made no step, since by then the GUI thread found no icon for
  // the pointer to be over.
  EXPECT_EQ(program.state.activeTarget, 70);
  EXPECT_EQ(program.state.mouseHook, 0u);
}

TEST_F(MouseControlTest, ALeftClickDimsToTheMinimumAndTheNextBringsTheValueBack) {
  program.PointerTo(kOnIcon);

  Click();
  EXPECT_EQ(program.state.activeTarget, 0);
  // The value is saved when dimming and kept when it is brought back, so it is still 70 after the
  // second click.
  EXPECT_EQ(program.state.valueBeforeDim, 70);
  EXPECT_TRUE(program.ShowsNumber("0"));
  program.Ticks(1);
  EXPECT_EQ(program.PhysicalMonitor(1).current, 0u);

  Click();
  EXPECT_EQ(program.state.activeTarget, 70);
  EXPECT_EQ(program.state.valueBeforeDim, 70);
  program.Ticks(1);
  // Each change reached the monitor as a single write, in the order of the clicks.
  EXPECT_THAT(program.DdcSent(), ElementsAre("0 to #1", "70 to #1"));

  // A double click is two releases: dimmed and back at once, or the reverse.
  Click();
  Click();
  EXPECT_EQ(program.state.activeTarget, 70);
  // Brings the target to the minimum without a click, while 70 is still saved. The double click
  // then runs the other way round: back to 70, then down to 0.
  program.Controller().Target().AdoptReading(0);
  Click();
  Click();
  EXPECT_EQ(program.state.activeTarget, 0);
}

TEST_F(MouseControlTest, TheMiddleButtonDoesNothing) {
  program.PointerTo(kOnIcon);
  program.sim.pointer.ButtonUp(MouseButton::Middle);
  EXPECT_EQ(program.state.activeTarget, 70);
  EXPECT_EQ(program.state.valueBeforeDim, 0);
  // The button must not open the menu either.
  EXPECT_FALSE(program.sim.tray.LastMenu().has_value());
}

TEST(MouseControlMinimumTest, AFirstClickAtTheMinimumDoesNothing) {
  // A saved value of 0 means nothing has been saved yet, so there is nothing to bring back. The
  // minimum of 10 shows that it is the monitor's own minimum that counts, not zero.
  for (const uint32_t minimum : {0u, 10u}) {
    SCOPED_TRACE(minimum);
    RunningProgram program(Machine({}, {{minimum, minimum, 100}}));
    program.Start();
    program.PointerTo(kOnIcon);
    // Drops the calls made by the start and the entry, so that the check below sees just what the
    // click causes, which must not even be a redraw.
    program.sim.tray.ClearCalls();

    program.sim.pointer.ButtonUp(MouseButton::Left);

    EXPECT_EQ(program.state.activeTarget, static_cast<int>(minimum));
    EXPECT_EQ(program.state.valueBeforeDim, 0);
    EXPECT_TRUE(program.sim.tray.Calls().empty());
  }
}

TEST(MouseControlSavedValueTest, TheSavedValueIsOneForAllDevices) {
  struct Case {
    const char* name;
    uint32_t secondAt;
    int expected;
    int saved;
  };
  // The first click saves 70 from monitor 1. If monitor 2 is at its minimum of 20, the click
  // brings back 70 limited to its maximum of 60, and the saved value stays 70 rather than 60. If
  // it is at 40, the click dims it to 20, and 40 replaces the 70.
  const Case cases[] = {
      {"at its minimum, the second monitor gets the first one's value, limited", 20, 60, 70},
      {"elsewhere, the second monitor is dimmed and its own value saved", 40, 20, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunningProgram program(Machine({}, {{0, 70, 100}, {20, c.secondAt, 60}}));
    program.Start();
    program.PointerTo(kOnIcon);
    program.sim.pointer.ButtonUp(MouseButton::Left);
    ASSERT_EQ(program.state.valueBeforeDim, 70);
    // Lets the dimmed value reach the first monitor before the second one is chosen, so that the
    // last check can find it at 0.
    program.Ticks(1);

    program.Choose(2);
    ASSERT_EQ(program.state.activeTarget, static_cast<int>(c.secondAt));
    program.sim.pointer.ButtonUp(MouseButton::Left);

    EXPECT_EQ(program.state.activeTarget, c.expected);
    EXPECT_EQ(program.state.valueBeforeDim, c.saved);
    program.Ticks(1);
    EXPECT_EQ(program.PhysicalMonitor(2).current, static_cast<uint32_t>(c.expected));
    EXPECT_EQ(program.PhysicalMonitor(1).current, 0u) << "the first monitor stays dimmed";
  }
}

}  // namespace
}  // namespace dimwell::test
