// The program's life: start-up, hiding on close, Exit, Restart and the end of the session.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/sim/sim_demo_machine.h"
#include "support/program_fixture.h"
#include "windows/settings_registry_store.h"

namespace dimwell::test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Starts the whole program on a simulated demo machine and checks what is left behind by each way
// of closing, leaving or restarting it. A test first breaks the simulated machine if it needs a
// fault, then calls program.Start() for the controller, calls its entry points directly and reads
// the outcome from the shared program.state, the log and the simulated shell, registry and loop.
// Shutdown has two stages: the run state leaves kRunRunning first, and the device store is
// released later if a tick is still using it. A null store together with Terminated() therefore
// marks a finished shutdown.
class LifecycleTest : public ::testing::Test {
 protected:
  // The framework builds a new fixture object per test, so no state carries over. Start() is a
  // separate call, which leaves room to change the machine before discovery looks at it.
  ProgramFixture program{sim::DemoMachine()};
};

TEST_F(LifecycleTest, StartupInitialisesGlobalsAndEndsRunningWithTheDumpLine) {
  program.state.activeTarget = 77;  // left over from nothing: start-up must reset every global
  program.state.activeKey = "stale";
  AppController& controller = program.Start();

  EXPECT_EQ(program.state.runState, kRunRunning);
  EXPECT_FALSE(controller.window.Visible());
  // Compared with a default-constructed Settings instead of a number, so the test still holds when
  // the default step changes.
  EXPECT_EQ(controller.CurrentSettings().step, Settings{}.step);
  EXPECT_EQ(program.state.trackCounter, 1);
  EXPECT_EQ(program.state.valueBeforeDim, 0);
  EXPECT_EQ(program.state.syncedValue, -1);
  EXPECT_FALSE(program.state.tickInProgress);
  EXPECT_NE(program.state.iconFontHandle, 0u);
  // This registration is what the Exit tests expect to find gone again.
  EXPECT_EQ(program.sim.shell.registeredFonts.size(), 1u);
  EXPECT_TRUE(controller.brightnessTimer.Enabled());

  // Discovery ran before the dump: the tree holds the three screens.
  ASSERT_TRUE(program.state.HasDevices());
  EXPECT_EQ(program.state.Devices().Count(), 3);

  // Taking the last entry also checks the order: a line logged after the dump during start-up
  // would fail here.
  const std::string& dump = program.LogEntries().back();
  EXPECT_THAT(
      dump, StartsWith("[" + program.sim.system.LocalTimeLongFormat() + "] Dump:\r\ndevices\r\n"));
  // The expected line is built afresh from the clock and the store. That works because the test
  // advances no simulated time and changes no device between Start() and here.
  EXPECT_EQ(dump, "[" + program.sim.system.LocalTimeLongFormat() +
                      "] Dump:" + program.state.store->Dump(program.sim.locale, false));
  EXPECT_EQ(controller.serviceLog.Lines(), program.LogEntries());
}

TEST_F(LifecycleTest, DiscoveryErrorsAreLoggedBeforeTheDump) {
  // Set before Start(), because discovery runs inside it.
  program.sim.machine.wmiServiceRunning = false;
  program.Start();

  const auto& entries = program.LogEntries();
  // With at least two entries, front() and back() below are different lines, so the error really
  // precedes the dump.
  ASSERT_GE(entries.size(), 2u);
  EXPECT_THAT(entries.front(), HasSubstr("] ERROR!  Service \"winmgmt\" (WMI) is down!"));
  EXPECT_THAT(entries.back(), HasSubstr("] Dump:"));
}

TEST_F(LifecycleTest, AnErrorEscapingAStartupStepIsLoggedAndStartupGoesOn) {
  // A locator that cannot be created is no scripting error: display discovery lets it through.
  program.sim.machine.connectFailure = "Class not registered";
  program.Start();

  const auto& entries = program.LogEntries();
  ASSERT_GE(entries.size(), 2u);
  // The logged line joins the name of the failed step and the text of the error that escaped from
  // it.
  EXPECT_THAT(entries.front(),
              HasSubstr("] ERROR!  Start-up step GetDevices failed: Class not registered"));
  EXPECT_EQ(program.state.runState, kRunRunning);
  // Monitor discovery still ran and found the two external monitors.
  EXPECT_EQ(program.state.Devices().Count(), 2);
  // The dump is still the last line, so the steps after the failed one were carried out.
  EXPECT_THAT(entries.back(), HasSubstr("] Dump:"));
}

TEST_F(LifecycleTest, ClosingTheWindowWhileRunningOnlyHidesIt) {
  AppController& controller = program.Start();
  // Opens the window first; without this the check for a hidden window would pass even if Close()
  // did nothing.
  controller.OnSettingsChosen();
  ASSERT_TRUE(controller.window.Visible());

  controller.window.Close();

  EXPECT_FALSE(controller.window.Visible());
  EXPECT_FALSE(program.application.Terminated());
  EXPECT_NE(program.state.store, nullptr);
  EXPECT_TRUE(controller.brightnessTimer.Enabled());
  // Showing the window a second time proves that closing left it usable.
  controller.OnSettingsChosen();
  EXPECT_TRUE(controller.window.Visible());
}

TEST_F(LifecycleTest, ExitReleasesEverythingOnceAndEndsTheProgram) {
  AppController& controller = program.Start();

  controller.OnExitChosen();

  EXPECT_LE(program.state.runState, 0);
  EXPECT_EQ(program.state.store, nullptr);
  EXPECT_TRUE(program.sim.shell.registeredFonts.empty());
  EXPECT_TRUE(program.application.Terminated());
  // Two separate things must happen: the application is marked as terminated and the message loop
  // is asked to quit.
  EXPECT_TRUE(program.sim.loop.QuitRequested());

  // A second Exit finds runState 0 and does nothing; neither do Settings and Restart.
  const size_t entries = program.LogEntries().size();
  controller.OnExitChosen();
  controller.OnSettingsChosen();
  controller.OnRestartChosen();
  EXPECT_FALSE(controller.window.Visible());
  // Restart launches the program through the shell, so an empty list shows that it stopped before
  // that step.
  EXPECT_TRUE(program.sim.shell.opened.empty());
  EXPECT_EQ(program.LogEntries().size(), entries);
}

TEST_F(LifecycleTest, ExitFromInsideATickFinishesWhenTheTickEnds) {
  AppController& controller = program.Start();
  // Messages run while the tick waits for its devices, and the Exit menu item is one of them.
  controller.Gate().BeginTick();
  controller.OnExitChosen();

  // With a tick open, Exit gets no further than changing the run state; releasing the store and
  // the font has to wait.
  EXPECT_EQ(program.state.runState, kRunClosing);
  EXPECT_NE(program.state.store, nullptr) << "the tick still works on the device table";
  EXPECT_FALSE(program.application.Terminated());
  EXPECT_EQ(program.sim.shell.registeredFonts.size(), 1u);

  // The loop is not advanced after this call, so EndTick() itself must complete the pending
  // shutdown before it returns.
  controller.Gate().EndTick();

  EXPECT_EQ(program.state.store, nullptr);
  EXPECT_TRUE(program.sim.shell.registeredFonts.empty());
  EXPECT_TRUE(program.application.Terminated());
}

// A screen whose call never comes back must not keep the program from ending: Exit waits for the
// workers' bound and then gives the tick up.
TEST_F(LifecycleTest, ExitWhileAScreenHangsEndsTheProgramAfterTheWorkersBound) {
  // Has to be longer than platform::kWorkerStopWaitMs. Otherwise the call would come back by
  // itself and the bound would not be tested.
  constexpr uint32_t kHangMs = 60'000;
  // Panels and monitors both hang, so the test does not depend on which screen is active. Just the
  // writes are slowed, and the reads made during start-up keep their normal duration.
  for (sim::SimPanel& panel : program.sim.machine.panels)
    panel.callMs.writeMs = kHangMs;
  for (sim::SimDesktopMonitor& desktop : program.sim.machine.desktop) {
    for (sim::SimPhysicalMonitor& physical : desktop.physical)
      physical.callMs.writeMs = kHangMs;
  }
  AppController& controller = program.Start();
  // Picks a target that differs from the present one, for example 0 when it is 50 and 50 when it
  // is 0, so that the tick has something to write.
  controller.Target().ProposeTarget(program.state.activeTarget == 0 ? 50 : 0);
  program.sim.loop.Advance(kBrightnessTickMs);
  ASSERT_TRUE(program.state.tickInProgress) << "the tick waits for the hanging screen";

  controller.OnExitChosen();
  // Stops one millisecond short of the bound; the Advance(1) below then crosses it exactly.
  program.sim.loop.Advance(platform::kWorkerStopWaitMs - 1);
  EXPECT_FALSE(program.application.Terminated()) << "the call in progress gets its time";
  EXPECT_NE(program.state.store, nullptr);

  program.sim.loop.Advance(1);
  EXPECT_TRUE(program.application.Terminated());
  EXPECT_EQ(program.state.store, nullptr);
  EXPECT_FALSE(program.state.tickInProgress);

  // The hanging call ends long after: its outcome finds no one to resume.
  program.sim.loop.Advance(kHangMs);
  EXPECT_EQ(program.state.store, nullptr);
}

TEST_F(LifecycleTest, RestartStoresTheActiveDeviceBeforeTheNewInstanceStarts) {
  AppController& controller = program.Start();
  // A made-up key placed straight into the state, so the text found in the registry can be traced
  // to activeKey.
  program.state.activeKey = "0123456789abcdef0123456789abcdef01234567";
  std::optional<platform::RegistryValue> storedWhenStarted;
  // The callback runs inside the shell's open call and records the registry at that moment.
  // Reading it after OnRestartChosen() returned could not show which of the two came first.
  program.sim.shell.onOpen = [&](std::string_view) {
    storedWhenStarted = program.sim.registry.GetValue(kSettingsKey, "actmon");
  };

  controller.OnRestartChosen();

  ASSERT_EQ(program.sim.shell.opened.size(), 1u);
  EXPECT_EQ(program.sim.shell.opened[0], program.sim.system.ExecutablePath());
  // Still empty if the callback did not run, so this must hold before the value is dereferenced.
  ASSERT_TRUE(storedWhenStarted.has_value());
  EXPECT_EQ(storedWhenStarted->text, "0123456789abcdef0123456789abcdef01234567");
  EXPECT_EQ(program.state.store, nullptr);
  EXPECT_TRUE(program.application.Terminated());
}

TEST_F(LifecycleTest, RestartEndsThisInstanceEvenWhenTheNewOneFailsToStart) {
  AppController& controller = program.Start();
  program.sim.shell.openSucceeds = false;
  controller.OnRestartChosen();
  EXPECT_TRUE(program.application.Terminated());
}

TEST_F(LifecycleTest, FailingToStoreTheActiveDeviceIsLogged) {
  AppController& controller = program.Start();
  // Refused after Start(), so that start-up is not affected by it.
  program.sim.registry.RefuseOpen(kSettingsKey);
  controller.OnRestartChosen();
  // The failed write is reported and Restart still goes on to end this instance, as the next check
  // shows.
  EXPECT_THAT(program.LogEntries().back(),
              HasSubstr("] ERROR! Writing the actmon value to the registry failed."));
  EXPECT_TRUE(program.application.Terminated());
}

TEST_F(LifecycleTest, EndOfSessionStopsEveryEntryPoint) {
  AppController& controller = program.Start();

  // The return value is the answer to the system: true lets the session end.
  EXPECT_TRUE(controller.OnSessionEnding());
  EXPECT_EQ(program.state.runState, kRunClosing);

  // The close that follows the end of the session finishes the shutdown instead of hiding.
  controller.OnSettingsChosen();
  EXPECT_FALSE(controller.window.Visible());
  // The same call merely hides the window in the running state; here the run state is kRunClosing,
  // so it completes the shutdown.
  controller.window.Close();
  EXPECT_EQ(program.state.store, nullptr);
  EXPECT_TRUE(program.application.Terminated());
  EXPECT_TRUE(controller.OnSessionEnding()) << "the session may always end";
}

TEST_F(LifecycleTest, RestartWritesTheRegistry) {
  AppController& controller = program.Start();
  controller.OnRestartChosen();
  ASSERT_FALSE(program.sim.registry.Accesses().empty());
  // Looks at the last access, so a read of the registry after the write would fail the test.
  EXPECT_EQ(program.sim.registry.Accesses().back().access, platform::RegistryAccess::Write);
}

}  // namespace
}  // namespace dimwell::test
