// The error policy at every entry into the program: a seam that throws where nothing expects it
// costs one ERROR line in the service log, and the program goes on: running, not muted, the
// brightness loop still ticking and still sending.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "brightness/brightness_loop.h"
#include "core/error_policy.h"
#include "core/tick_gate.h"
#include "support/running_program.h"

namespace dimwell::test {
namespace {

using platform::MouseButton;
using ::testing::ElementsAre;

constexpr const char* kFault = "the seam broke";
// A target no device holds at any point of these tests.
constexpr int kLaterTarget = 35;

// Display #1 (active, at 40) and monitors #2 and #3, which follow it under synchronisation, so
// that a tick that sends talks to WMI and to DDC/CI.
struct PolicyProgram : RunningProgram {
  using MenuChooser = sim::SimNotificationArea::MenuChooser;

  PolicyProgram() : RunningProgram(Machine({{40, std::nullopt}}, {{0, 50, 100}, {0, 30, 100}})) {
    Start();
    SetMenuWords();
    Controller().Menu().Rebuild();
    Controller().syncBox.SetChecked(true);
  }

  // The next tray menu picks the entry whose caption starts with `prefix`.
  void MenuPicks(const std::string& prefix) {
    sim.tray.menuChooser = [prefix](const std::vector<platform::MenuEntry>& entries) {
      for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].caption.starts_with(prefix)) return std::optional<size_t>(i);
      }
      return std::optional<size_t>();
    };
  }
  void Click(MouseButton button) {
    PointerTo(kOnIcon);
    sim.pointer.ButtonUp(button);
    Settle();
  }

  // The number of the active device, and what the machine itself holds for a device.
  int ActiveField() { return state.Devices()[state.activeKey]["number"].Val().ToInt(); }
  int MachineValue(int number) {
    if (Record(number)["internal"].Val().ToBool()) return sim.machine.panels[0].brightness;
    return static_cast<int>(PhysicalMonitor(number).current);
  }

  std::string ErrorLine(const std::string& where) {
    return Stamped("] ERROR!  " + where + " failed: " + kFault);
  }
  void ExpectGoesOn() {
    EXPECT_EQ(state.runState, kRunRunning);
    EXPECT_FALSE(state.tickInProgress);
    // The timer may sleep with nothing to send; no tick may be left hanging.
    EXPECT_FALSE(Controller().Loop().Ticking());
    EXPECT_TRUE(Controller().trayIcon.Enabled()) << "the tray icon is still muted";
    EXPECT_FALSE(application.Terminated());
    // The loop still turns a new target into a command to the active device.
    Controller().Target().ProposeTarget(kLaterTarget);
    Ticks(2);
    ASSERT_FALSE(state.activeKey.empty());
    const int active = ActiveField();
    EXPECT_EQ(MachineValue(active), kLaterTarget) << "device #" << active;
    EXPECT_EQ(Field(active, "brightness"), kLaterTarget) << "device #" << active;
  }
};

// The active monitor #2 stops answering and has failed 15 ticks in a row: the next tick
// disables it, stores the empty selection and rebuilds the menu.
void MonitorAboutToBeDisabled(PolicyProgram& p) {
  p.Choose(2);
  p.PhysicalMonitor(2).unplugged = true;
  p.Controller().Target().ProposeTarget(60);
  p.Ticks(kMaxDeviceErrors);
}

struct SeamCase {
  const char* name;
  // What the entry needs before the fault is armed (its own seam calls must not strike it).
  std::function<void(PolicyProgram&)> prepare;
  std::function<sim::SimFault&(PolicyProgram&)> seam;
  std::function<void(PolicyProgram&)> entry;
  std::string where;
};

sim::SimFault& Rasteriser(PolicyProgram& p) {
  return p.sim.text.fault;
}
sim::SimFault& Registry(PolicyProgram& p) {
  return p.sim.registry.fault;
}
sim::SimFault& Tray(PolicyProgram& p) {
  return p.sim.tray.fault;
}
sim::SimFault& Monitors(PolicyProgram& p) {
  return p.sim.monitors.fault;
}

void Nothing(PolicyProgram&) {}
void OneTick(PolicyProgram& p) {
  p.Ticks(1);
}
void LeftClick(PolicyProgram& p) {
  p.Click(MouseButton::Left);
}
void RightClick(PolicyProgram& p) {
  p.Click(MouseButton::Right);
}

const std::string kMouseUp = "Tray icon handler TextTrayIcon1MouseUp";

TEST(ErrorPolicyTest, AnErrorAtAnyEntryIsLoggedAndTheProgramGoesOn) {
  const SeamCase cases[] = {
      {"rasteriser, redraw after a wheel notch", [](PolicyProgram& p) { p.PointerTo(kOnIcon); },
       Rasteriser, [](PolicyProgram& p) { p.sim.pointer.Wheel(1); }, "MouseHookProc"},
      {"rasteriser, redraw after a wheel turn the tray host reported", Nothing, Rasteriser,
       [](PolicyProgram& p) { p.sim.tray.HostWheel(1); }, "Tray icon handler OnWheelOverIcon"},
      {"rasteriser, redraw after a left click", Nothing, Rasteriser, LeftClick, kMouseUp},
      {"rasteriser, redraw of a tracked value",
       [](PolicyProgram& p) {
         p.Controller().trackBox.SetChecked(true);
         p.sim.machine.panels[0].brightness = 70;  // the laptop's own keys
       },
       Rasteriser, OneTick, kQuietReadWhere},
      {"rasteriser, redraw by the menu rebuild after a device was disabled",
       MonitorAboutToBeDisabled, Rasteriser, OneTick, kMenuRebuildWhere},
      {"tray, icon update after a left click", Nothing, Tray, LeftClick, kMouseUp},
      {"tray, popup menu on a right click", Nothing, Tray, RightClick, kMouseUp},
      {"registry, settings handler", Nothing, Registry,
       [](PolicyProgram& p) { p.Controller().syncBox.UserToggle(); },
       "Settings handler OnSyncToggled"},
      {"registry, storing the empty selection after a device was disabled",
       MonitorAboutToBeDisabled, Registry, OneTick, kTickWhere},
      {"registry, storing a device chosen in the menu",
       [](PolicyProgram& p) { p.MenuPicks("2. "); }, Registry, RightClick, "Tray menu item"},
      {"monitor, DDC/CI call of a tick",
       [](PolicyProgram& p) { p.Controller().Target().ProposeTarget(60); }, Monitors, OneTick,
       kTickWhere},
      {"monitor, reading a device chosen in the menu", [](PolicyProgram& p) { p.MenuPicks("3. "); },
       Monitors, RightClick, "Reading the chosen device"},
  };
  for (const SeamCase& c : cases) {
    SCOPED_TRACE(c.name);
    PolicyProgram program;
    c.prepare(program);
    c.seam(program).ThrowOnNextCall(kFault);

    c.entry(program);

    EXPECT_FALSE(c.seam(program).Armed()) << "the entry never reached the seam";
    EXPECT_THAT(program.LogLinesWith(kFault), ElementsAre(program.ErrorLine(c.where)));
    program.ExpectGoesOn();
  }
}

// The error cuts the work short, but what was decided before it still shows.
TEST(ErrorPolicyTest, AFailureToStoreTheSelectionLeavesTheMenuInStep) {
  {
    SCOPED_TRACE("a device disabled by a tick");
    PolicyProgram program;
    MonitorAboutToBeDisabled(program);
    program.sim.registry.fault.ThrowOnNextCall(kFault);
    program.Ticks(1);
    EXPECT_FALSE(program.IsActive(2));
    EXPECT_FALSE(program.DeviceItem(2).enabled) << "the menu was not rebuilt";
    EXPECT_EQ(program.state.activeKey, program.Key(1));
    EXPECT_TRUE(program.DeviceItem(1).checked);
    EXPECT_TRUE(program.ShowsNumber(std::to_string(program.Field(1, "brightness"))));
  }
  {
    SCOPED_TRACE("a device chosen in the menu");
    PolicyProgram program;
    program.MenuPicks("2. ");
    program.sim.registry.fault.ThrowOnNextCall(kFault);
    program.Click(MouseButton::Right);
    EXPECT_EQ(program.state.activeKey, program.Key(2));
    EXPECT_TRUE(program.DeviceItem(2).checked);
    EXPECT_FALSE(program.DeviceItem(1).checked);
    EXPECT_TRUE(program.ShowsNumber("50"));
  }
}

// A menu choice dispatched while the tick waits for its device waits for the end of the tick; it
// fails there, outside every handler of its own.
TEST(ErrorPolicyTest, DeferredWorkThatFailsLeavesNeitherTimerBusyNorAStoppedLoop) {
  PolicyProgram program;
  program.MenuPicks("2. ");
  program.PointerTo(kOnIcon);
  program.Controller().Target().ProposeTarget(60);
  bool deferred = false;
  program.sim.loop.Post([&] {
    program.sim.registry.fault.ThrowOnNextCall(kFault);
    program.sim.pointer.ButtonUp(MouseButton::Right);
    deferred = program.state.tickInProgress && program.state.activeKey == program.Key(1);
  });

  program.Controller().Loop().OnBrightnessTick();
  program.Settle();

  EXPECT_TRUE(deferred) << "the choice must come inside the tick and wait for its end";
  EXPECT_FALSE(program.sim.registry.fault.Armed());
  EXPECT_THAT(program.LogLinesWith(kFault), ElementsAre(program.ErrorLine(kDeferredChoiceWhere)));
  EXPECT_EQ(program.state.activeKey, program.Key(2));
  program.ExpectGoesOn();
}

TEST(ErrorPolicyTest, EveryPieceOfDeferredWorkRunsAndTheTickEndsWhenOneFails) {
  sim::SimPlatform sim;
  ServiceLog log(sim.system);
  bool timerBusy = false;
  TickGate gate(timerBusy, log);
  bool secondRan = false;
  bool busyMeanwhile = true;

  gate.BeginTick();
  gate.RunWhenIdle("First piece", [] { throw std::runtime_error(kFault); });
  gate.RunWhenIdle("Second piece", [&] {
    secondRan = true;
    busyMeanwhile = timerBusy;
  });
  ASSERT_FALSE(secondRan);
  gate.EndTick();

  EXPECT_FALSE(timerBusy);
  EXPECT_TRUE(secondRan);
  EXPECT_FALSE(busyMeanwhile) << "deferred work runs after the tick";
  EXPECT_THAT(log.Entries(), ElementsAre("[" + sim.system.LocalTimeLongFormat() +
                                         "] ERROR!  First piece failed: " + kFault));
}

TEST(ErrorPolicyTest, AnErrorEscapingAnEventLoopCallbackIsTheRunningProgramsToLog) {
  {
    SCOPED_TRACE("a program runs");
    PolicyProgram program;
    program.sim.loop.Post([] { throw std::runtime_error(kFault); });
    program.Ticks(1);
    EXPECT_THAT(program.LogLinesWith(kFault), ElementsAre(program.ErrorLine("Posted task")));
    program.ExpectGoesOn();
  }
  {
    SCOPED_TRACE("no program runs");
    sim::SimEventLoop loop;
    loop.Post([] { throw std::runtime_error(kFault); });
    EXPECT_THROW(loop.RunPending(), std::runtime_error);
  }
}

// Programs (in tests, one after the other) may overlap: the newest living one is reported to.
TEST(ErrorPolicyTest, TheLastResortGuardsReportToTheNewestLivingProgram) {
  sim::SimPlatform sim;
  ServiceLog first(sim.system);
  ServiceLog second(sim.system);
  auto older = std::make_unique<LastResortLog>(first);
  ASSERT_EQ(LastResortLog::Current(), &first);
  auto newer = std::make_unique<LastResortLog>(second);
  EXPECT_EQ(LastResortLog::Current(), &second);

  older.reset();
  EXPECT_EQ(LastResortLog::Current(), &second);
  newer.reset();
  EXPECT_EQ(LastResortLog::Current(), nullptr);
}

TEST(ErrorPolicyTest, AnErrorWhileShuttingDownStillEndsTheProgram) {
  PolicyProgram program;
  program.MenuPicks("Exit");
  const PolicyProgram::MenuChooser pickExit = program.sim.tray.menuChooser;
  program.sim.tray.menuChooser = [&](const std::vector<platform::MenuEntry>& entries) {
    // The next shell call is the last step of the shutdown: taking the icon away.
    program.sim.tray.fault.ThrowOnNextCall(kFault);
    return pickExit(entries);
  };

  program.Click(MouseButton::Right);

  EXPECT_THAT(program.LogLinesWith(kFault),
              ElementsAre(program.ErrorLine("Window handler FormClose")));
  EXPECT_TRUE(program.application.Terminated());
  EXPECT_EQ(program.state.store, nullptr);
}

}  // namespace
}  // namespace dimwell::test
