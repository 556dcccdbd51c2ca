// Screens that come and go while the program runs, on the simulated machine: notices, the quiet
// second, the merge into the device table, the menu, the active screen and the values.
#include "app/screen_rediscovery.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/running_program.h"

namespace dimwell::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// A laptop's panel (#1) and two monitors (#2, #3), all at 50; synchronisation on.
struct Hotplug : RunningProgram {
  // The machine is handed to the base class before the body runs, so Start() already discovers all
  // three screens. A monitor is given as minimum, current and maximum.
  Hotplug() : RunningProgram(Machine({{50, std::nullopt}}, {{0, 50, 100}, {0, 50, 100}})) {
    Start();
    SetMenuWords();
    // Synchronisation is switched on after start-up and the menu is rebuilt by hand. The ticks
    // that follow let the program settle before a test changes anything.
    Controller().syncBox.SetChecked(true);
    Controller().Menu().Rebuild();
    Ticks(3);
  }

  // The desktop monitor that shows monitor `number` (#2 is the first monitor).
  static uintptr_t DesktopOf(int number) { return 0x10001 + static_cast<uintptr_t>(number) - 1; }
  // Takes the monitor out of the simulated machine and keeps a copy for PlugBack(). The program is
  // not told: a test must send the notice itself, usually through NoticeAndWait(). A number that
  // matches no desktop monitor changes nothing.
  void Unplug(int number) {
    std::erase_if(sim.machine.desktop, [&](const sim::SimDesktopMonitor& desktop) {
      if (desktop.handle != DesktopOf(number)) return false;
      // The copy has to be made here, since the element is gone once erase_if returns.
      unplugged.push_back(desktop);
      return true;
    });
  }
  // Plugs the monitor of `number` back in: the same monitor, a new handle from the system.
  void PlugBack(int number) {
    for (auto it = unplugged.begin(); it != unplugged.end(); ++it) {
      if (it->handle != DesktopOf(number)) continue;
      // The desktop handle stays the same while the physical handle moves by 0x100, so a program
      // that kept the old physical handle would no longer reach the monitor.
      it->physical[0].handle += 0x100;
      // Appended at the end, so a returning #2 is now listed after #3. Numbers must therefore not
      // follow the order of the list.
      sim.machine.desktop.push_back(*it);
      // Erasing invalidates the iterator, which is why the function returns at once instead of
      // continuing the loop.
      unplugged.erase(it);
      return;
    }
    // Marks the test as failed without stopping it, so a wrong number in a test does not go
    // unnoticed.
    ADD_FAILURE() << "monitor #" << number << " was never unplugged";
  }
  // Adds a monitor the program has not met before, with the given brightness. Its desktop handle
  // 0x20001 is unlike those of the first three screens, so a test can find it again before it has
  // a number. Like Unplug(), this sends no notice.
  void PlugNewMonitor(uint32_t current) {
    sim.machine.desktop.push_back(sim::Desktop(
        {.handle = 0x20001,
         .displayNumber = 9,
         .model = "NEW0042",
         .instance = "7&3e4f&0&UID9001",
         .physical = {{.handle = 0x901, .minimum = 0, .current = current, .maximum = 100}}}));
  }
  // A notice, the quiet second, the discovery and a few ticks after it.
  void NoticeAndWait() {
    sim.screenChanges.Notify();
    // The first part lets the quiet time run out; the five tick intervals after it leave time for
    // the discovery and for the writes it leads to.
    sim.loop.Advance(kRediscoveryQuietMs + 5 * kBrightnessTickMs);
  }
  // Keeps the captions that contain a dot followed by a space, as in "2. Monitor MON1", in menu
  // order. A menu item without that pair of characters is left out.
  std::vector<std::string> DeviceCaptions() {
    std::vector<std::string> devices;
    for (const std::string& caption : MenuCaptions()) {
      if (caption.find(". ") != std::string::npos) devices.push_back(caption);
    }
    return devices;
  }
  bool Absent(int number) { return Record(number)["absent"].Val().ToBool(); }
  // The active monitor `number` stops answering until a run of failed ticks disables it.
  void FailUntilDisabled(int number) {
    Choose(number);
    // Reading fails while writing still works, so a value can be sent but not confirmed.
    PhysicalMonitor(number).getBrightnessError = sim::kErrorGraphicsDdcciInvalidData;
    // 60 differs from the 50 the monitor holds, so there is something to set and the failing reads
    // come into play.
    Controller().Target().ProposeTarget(60);
    Ticks(40);
    // A failed ASSERT returns from this helper alone; the calling test would go on, already marked
    // as failed.
    ASSERT_FALSE(IsActive(number));
  }

  // Copies of the monitors taken out by Unplug(); PlugBack() removes an entry when it puts the
  // monitor back.
  std::vector<sim::SimDesktopMonitor> unplugged;
};

TEST(ScreenRediscoveryTest, AMonitorPluggedInGetsTheNextNumberAndTheSharedValue) {
  Hotplug program;
  // The shared value moves to 70 first, so it differs both from the 50 at the start and from the
  // 20 of the new monitor. Reading 70 from #4 later can then come from synchronisation alone.
  program.Controller().Target().ProposeTarget(70);
  program.Ticks(3);
  program.PlugNewMonitor(20);

  program.NoticeAndWait();

  EXPECT_THAT(program.DeviceCaptions(), ElementsAre("1. Display SDC 4100", "2. Monitor MON1",
                                                    "3. Monitor MON2", "4. Monitor NEW0042"));
  EXPECT_THAT(program.LogLinesWith("] Device #4 connected"), ::testing::SizeIs(1));
  EXPECT_THAT(program.LogLinesWith("] Dump:"), ::testing::SizeIs(2)) << "start-up's and this one";
  EXPECT_EQ(program.Field(4, "brightness"), 70) << "synchronisation brings it along";
  EXPECT_THAT(program.DdcSent(), Contains("70 to #4"));
}

TEST(ScreenRediscoveryTest, AMonitorUnpluggedKeepsItsNumberAndGetsItBackWhenItReturns) {
  Hotplug program;
  // A copy taken while the monitor is present, to compare with the key it has after its return.
  const std::string key = program.Key(3);

  program.Unplug(3);
  program.NoticeAndWait();

  EXPECT_TRUE(program.Absent(3));
  EXPECT_FALSE(program.IsActive(3));
  EXPECT_THAT(program.DeviceCaptions(), ElementsAre("1. Display SDC 4100", "2. Monitor MON1"));
  EXPECT_THAT(program.LogLinesWith("] Device #3 disconnected"), ::testing::SizeIs(1));
  // Gone, it counts no failures while the others go on.
  program.Controller().Target().ProposeTarget(30);
  // Twenty ticks give failures time to add up if the absent monitor were still being tried.
  program.Ticks(20);
  EXPECT_EQ(program.Field(3, "errors"), 0);
  EXPECT_EQ(program.Field(2, "brightness"), 30);

  program.PlugBack(3);
  program.NoticeAndWait();

  // PlugBack() changed the physical handle, so an equal key shows that a monitor is recognised by
  // something other than that handle.
  EXPECT_EQ(program.Key(3), key);
  EXPECT_FALSE(program.Absent(3));
  EXPECT_TRUE(program.IsActive(3));
  EXPECT_THAT(program.DeviceCaptions(),
              ElementsAre("1. Display SDC 4100", "2. Monitor MON1", "3. Monitor MON2"));
  EXPECT_THAT(program.LogLinesWith("] Device #3 reconnected"), ::testing::SizeIs(1));
  EXPECT_EQ(program.Field(3, "brightness"), 30) << "synchronisation brings it back to the value";
  EXPECT_EQ(program.Handle(3), program.PhysicalMonitor(3).handle) << "its new handle is used";
}

TEST(ScreenRediscoveryTest, TwoMonitorsOfADockComeAndGoTogetherAndKeepTheirNumbers) {
  Hotplug program;
  // Constant templates: docking inserts copies, so both monitors come back at 30 whatever was
  // written to the earlier copies.
  const std::vector<sim::SimDesktopMonitor> dock = {
      sim::Desktop({.handle = 0x30001,
                    .displayNumber = 10,
                    .model = "DCK0001",
                    .instance = "8&1a&0&UID1",
                    .physical = {{.handle = 0xA01, .current = 30}}}),
      sim::Desktop({.handle = 0x30002,
                    .displayNumber = 11,
                    .model = "DCK0002",
                    .instance = "8&1a&0&UID2",
                    .physical = {{.handle = 0xA02, .current = 30}}})};
  const auto docked = [&] {
    program.sim.machine.desktop.insert(program.sim.machine.desktop.end(), dock.begin(), dock.end());
  };
  // The dock's handles start at 0x30001 and those of the laptop's own three screens lie below, so
  // this removes exactly the two docked monitors.
  const auto undocked = [&] {
    std::erase_if(program.sim.machine.desktop,
                  [](const sim::SimDesktopMonitor& desktop) { return desktop.handle >= 0x30001; });
  };

  docked();
  program.NoticeAndWait();
  EXPECT_THAT(program.DeviceCaptions(),
              ElementsAre("1. Display SDC 4100", "2. Monitor MON1", "3. Monitor MON2",
                          "4. Monitor DCK0001", "5. Monitor DCK0002"));
  const std::string fourth = program.Key(4);
  const std::string fifth = program.Key(5);

  undocked();
  program.NoticeAndWait();
  EXPECT_THAT(program.DeviceCaptions(),
              ElementsAre("1. Display SDC 4100", "2. Monitor MON1", "3. Monitor MON2"));
  // The leading space in the search text matters here and for " reconnected" below: it ties the
  // match to the start of the word.
  EXPECT_THAT(program.LogLinesWith(" disconnected"), ::testing::SizeIs(2));

  docked();
  program.NoticeAndWait();
  EXPECT_EQ(program.Key(4), fourth);
  EXPECT_EQ(program.Key(5), fifth);
  EXPECT_THAT(program.LogLinesWith(" reconnected"), ::testing::SizeIs(2));
  // The docked copy reports 30 again, so 50 must have been written after the reconnection.
  EXPECT_EQ(program.Field(5, "brightness"), 50) << "synchronisation brings it to the shared value";
}

TEST(ScreenRediscoveryTest, TheChosenScreenGoneAnotherStandsInUntilItReturns) {
  Hotplug program;
  // Without synchronisation the screens are independent, and the test is about the active one
  // alone.
  program.Controller().syncBox.SetChecked(false);
  program.Choose(2);
  const std::string chosen = program.Key(2);
  // Confirms that choosing a screen stores its key; the later checks compare the stored value with
  // this one.
  ASSERT_EQ(program.StoredActMon(), chosen);

  program.Unplug(2);
  program.NoticeAndWait();

  EXPECT_EQ(program.state.activeKey, program.Key(1)) << "the lowest number stands in";
  EXPECT_EQ(program.StoredActMon(), chosen) << "the user's choice stands";
  EXPECT_TRUE(program.ShowsNumber("50"));

  program.PhysicalMonitor(3);  // still there
  program.PlugBack(2);
  program.NoticeAndWait();

  EXPECT_EQ(program.state.activeKey, chosen);
  EXPECT_EQ(program.StoredActMon(), chosen);
}

TEST(ScreenRediscoveryTest, EveryScreenGoneIsToldOnceAndTheirReturnBringsThemBack) {
  Hotplug program;
  program.Unplug(2);
  program.Unplug(3);
  // The panel is present in two lists of the machine, as a panel and as a desktop monitor, so both
  // entries have to go before the program sees no screen.
  program.sim.machine.panels[0].unplugged = true;
  std::erase_if(program.sim.machine.desktop, [](const sim::SimDesktopMonitor& desktop) {
    return desktop.handle == Hotplug::DesktopOf(1);
  });

  program.NoticeAndWait();
  // Many ticks without a screen, so a message or an error repeated at each tick would show up in
  // the counts below.
  program.Ticks(30);

  EXPECT_THAT(program.DeviceCaptions(), IsEmpty());
  EXPECT_THAT(program.LogLinesWith("] No screen is connected"), ::testing::SizeIs(1));
  EXPECT_TRUE(program.ShowsNumber("-")) << "a dash says no screen is there";
  EXPECT_THAT(program.LogLinesWith("ERROR"), IsEmpty());
  // The pointer must be on the icon, or the wheel event would not concern the program at all and
  // the check would prove nothing.
  program.PointerTo(kOnIcon);
  program.sim.pointer.Wheel(1);
  program.Ticks(3);
  EXPECT_TRUE(program.ShowsNumber("-")) << "the wheel has nothing to dim";

  program.PlugBack(2);
  program.NoticeAndWait();

  // The monitor keeps number 2 although it is now the only entry.
  EXPECT_THAT(program.DeviceCaptions(), ElementsAre("2. Monitor MON1"));
  EXPECT_EQ(program.state.activeKey, program.Key(2));
  EXPECT_TRUE(program.ShowsNumber("50"));
}

TEST(ScreenRediscoveryTest, ABurstOfNoticesGivesOneDiscoveryAfterTheQuietSecond) {
  Hotplug program;
  program.PlugNewMonitor(50);
  // Twenty notices at 50 ms intervals cover 1000 ms, with gaps far shorter than the quiet time. A
  // new notice has to restart the wait, or a discovery would begin in the middle of the burst.
  for (int notice = 0; notice < 20; ++notice) {
    program.sim.screenChanges.Notify();
    program.sim.loop.Advance(50);
  }
  EXPECT_EQ(program.Controller().Rediscovery().Merges(), 0) << "not while notices come";

  program.sim.loop.Advance(kRediscoveryQuietMs);

  EXPECT_EQ(program.Controller().Rediscovery().Merges(), 1);
  EXPECT_THAT(program.LogLinesWith("] Device #4 connected"), ::testing::SizeIs(1));
}

TEST(ScreenRediscoveryTest, NothingChangedMeansNoLineAndFreshHandles) {
  Hotplug program;
  // Counted after start-up, so the comparison below covers just the lines added by the discovery.
  const size_t lines = program.LogEntries().size();
  // After a resume every handle of before may lead nowhere: the monitor answers on a new one.
  for (sim::SimDesktopMonitor& desktop : program.sim.machine.desktop)
    desktop.physical[0].handle += 0x100;

  program.NoticeAndWait();

  // Proves that a discovery did take place; without this the unchanged log could simply mean that
  // nothing ran.
  EXPECT_EQ(program.Controller().Rediscovery().Merges(), 1);
  EXPECT_EQ(program.LogEntries().size(), lines);
  // Sending a value to #3 shows that the fresh handle reached its screen even though nothing was
  // reported as changed.
  program.Choose(3);
  program.Controller().Target().ProposeTarget(40);
  program.Ticks(3);
  EXPECT_THAT(program.DdcSent(), Contains("40 to #3"));
  EXPECT_THAT(program.LogLinesWith("ERROR"), IsEmpty());
}

TEST(ScreenRediscoveryTest, AnErrorOfDiscoveryIsToldOnceNotAtEveryNotice) {
  Hotplug program;
  // A monitor plugged in that never answers: discovery leaves it out, with its reason.
  program.PlugNewMonitor(50);
  // The new monitor is found by its desktop handle, because it has no device number: discovery
  // leaves it out.
  for (sim::SimDesktopMonitor& desktop : program.sim.machine.desktop) {
    if (desktop.handle == 0x20001)
      desktop.physical[0].getBrightnessError = sim::kErrorGraphicsDdcciInvalidData;
  }

  program.NoticeAndWait();
  program.NoticeAndWait();
  program.NoticeAndWait();

  // Three discoveries met the same error, yet one line is expected.
  EXPECT_THAT(program.LogLinesWith("] ERROR!  Error while getting current brightness from physmon"),
              ::testing::SizeIs(1));
  EXPECT_THAT(program.DeviceCaptions(), ::testing::SizeIs(3));
}

TEST(ScreenRediscoveryTest, ADisabledMonitorThatAnswersAgainIsEnabled) {
  Hotplug program;
  program.FailUntilDisabled(2);

  // Zero means no error, so the next read succeeds and the discovery can see that the monitor
  // answers.
  program.PhysicalMonitor(2).getBrightnessError = 0;
  program.NoticeAndWait();

  EXPECT_TRUE(program.IsActive(2));
  EXPECT_THAT(program.LogLinesWith("] Device #2 answers again and was enabled"),
              ::testing::SizeIs(1));
  EXPECT_THAT(program.DeviceCaptions(), Contains("2. Monitor MON1"));
}

TEST(ScreenRediscoveryTest, AMonitorPowerCycledWithoutANoticeIsTriedEveryThirtySeconds) {
  Hotplug program;
  program.FailUntilDisabled(3);
  // Taken after the monitor was disabled, since the failures leading up to that were logged.
  const size_t failures = program.LogLinesWith("ERROR").size();

  // Long enough for three retries, all of which fail because the read error is still set.
  program.sim.loop.Advance(3 * kDisabledRetryMs);
  EXPECT_FALSE(program.IsActive(3)) << "still off";
  EXPECT_EQ(program.LogLinesWith("ERROR").size(), failures) << "a retry that fails says nothing";

  program.PhysicalMonitor(3).getBrightnessError = 0;
  // No notice is sent; one retry interval must be enough to bring the monitor back.
  program.sim.loop.Advance(kDisabledRetryMs);

  EXPECT_TRUE(program.IsActive(3));
  EXPECT_THAT(program.LogLinesWith("] Device #3 answers again and was enabled"),
              ::testing::SizeIs(1));
  // A retry timer still running would fire three times in the three intervals below, so a
  // difference under three shows that it has stopped.
  const uint64_t timers = program.sim.loop.TimersFired();
  program.sim.loop.Advance(3 * kDisabledRetryMs);
  EXPECT_LT(program.sim.loop.TimersFired() - timers, 3u) << "no retry once none is disabled";
}

TEST(ScreenRediscoveryTest, NoticesAtAnAwkwardMoment) {
  {
    SCOPED_TRACE("while the menu is open: the choice is among the items the user saw");
    Hotplug program;
    // The simulated tray calls this while the menu is open and takes the returned index as the
    // user's choice. The discovery thus runs in the middle of Popup().
    program.sim.tray.menuChooser = [&](const std::vector<platform::MenuEntry>& entries) {
      // The user looks at the menu while monitor #2 is unplugged and the screens are found anew.
      program.Unplug(2);
      program.NoticeAndWait();
      // Searched in the entries the menu was opened with, where #2 is still listed. Applied to the
      // rebuilt menu, which is one device shorter, the same index would mean another item.
      const auto third =
          std::ranges::find(entries, "3. Monitor MON2", &platform::MenuEntry::caption);
      return std::optional<size_t>(static_cast<size_t>(third - entries.begin()));
    };

    program.Controller().trayMenu.Popup(program.sim.tray, kOnIcon);
    program.Settle();

    EXPECT_EQ(program.state.activeKey, program.Key(3));
    EXPECT_THAT(program.DeviceCaptions(), ElementsAre("1. Display SDC 4100", "3. Monitor MON2"));
  }
  {
    SCOPED_TRACE("during a tick that waits for a slow monitor");
    Hotplug program;
    // At 400 ms this write outlasts the tick that starts it, so the tick is still waiting when the
    // monitor is pulled out.
    program.PhysicalMonitor(3).callMs.writeMs = 400;
    program.Controller().Target().ProposeTarget(80);
    program.Ticks(1);
    ASSERT_TRUE(program.state.tickInProgress);
    program.Unplug(3);
    program.sim.screenChanges.Notify();

    // Leaves time for the slow write to end, the quiet period to pass and the merge to follow.
    program.sim.loop.Advance(kRediscoveryQuietMs + 10 * kBrightnessTickMs);

    EXPECT_TRUE(program.Absent(3));
    // The other monitor still gets its value, so losing #3 in mid-tick did not stop the ticks.
    EXPECT_EQ(program.Field(2, "brightness"), 80);
  }
  {
    SCOPED_TRACE("once the program ends");
    Hotplug program;
    program.PlugNewMonitor(50);
    // The notice starts the quiet time and Exit follows before it has passed, so a discovery is
    // pending when the program ends.
    program.sim.screenChanges.Notify();
    program.Controller().OnExitChosen();
    program.sim.loop.Advance(kRediscoveryQuietMs * 3);

    EXPECT_EQ(program.Controller().Rediscovery().Merges(), 0);
    // This text is also contained in "disconnected" and "reconnected", so the one search covers
    // all three messages.
    EXPECT_THAT(program.LogLinesWith("connected"), IsEmpty());
    EXPECT_FALSE(program.sim.screenChanges.Listened());
  }
}

}  // namespace
}  // namespace dimwell::test
