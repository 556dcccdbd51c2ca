// The tray menu: device items in number order with the active one checked, the commands below
// them, the choice of an active device when none is set, the choice of another device by the
// user, and menu commands that arrive while a tick talks to a device.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>

#include "support/running_program.h"

namespace dimwell::test {
namespace {

using platform::MouseButton;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// The menu when there is no device at all. A "-" entry comes before these captions as soon as the
// table holds a record, even if that record is hidden.
const std::vector<std::string> kCommands = {"Settings", "Restart", "Exit"};

// One row of a device table written by hand. StartWith copies each member except key into the
// record field of the same name; key becomes the record's key in the table.
struct HandMadeRecord {
  const char* key;
  int number;
  bool internal;
  bool active;
  const char* name;
  int brightness;
};

// A device table whose dictionary order and text order both differ from the number order.
const HandMadeRecord kOutOfOrder[] = {
    {"k-ten", 10, false, true, "U2415", 30},
    {"k-nine", 9, true, false, "", 0},
    {"k-two", 2, false, true, "", 20},
    {"k-one", 1, true, true, "SDC 4142", 40},
};

class TrayMenuTest : public ::testing::Test {
 protected:
  // The program started without screens, then given the records as discovery would have left
  // them.
  void StartWith(const std::vector<HandMadeRecord>& records) {
    // Start comes first because the records go into the state of a running program. With no
    // screens on the machine the table holds these records alone, and no device has been chosen
    // when the test calls Rebuild.
    program.Start();
    program.SetMenuWords();
    for (const HandMadeRecord& r : records) {
      Assoc& record = program.state.Devices()[r.key];
      record["number"] = r.number;
      record["internal"] = r.internal;
      record["active"] = r.active;
      record["name"] = r.name;
      record["brightness"] = r.brightness;
    }
  }

  RunningProgram program{Machine({})};
};

TEST_F(TrayMenuTest, DevicesAreListedByNumberAboveTheCommands) {
  StartWith({std::begin(kOutOfOrder), std::end(kOutOfOrder)});

  program.Controller().Menu().Rebuild();

  // An internal device is captioned "Display", another one "Monitor", and an empty name adds
  // nothing: record 9 is plain "9. Display", record 10 is "10. Monitor U2415". Sorting is by
  // value, so 10 comes after 9 and not after 1.
  EXPECT_THAT(program.MenuCaptions(),
              ElementsAre("1. Display SDC 4142", "2. Monitor", "9. Display", "10. Monitor U2415",
                          "-", "Settings", "Restart", "Exit"));
  for (int number : {1, 2, 9, 10})
    EXPECT_EQ(program.DeviceItem(number).tag, number);
  // An inactive device stays in the list but cannot be picked.
  EXPECT_FALSE(program.DeviceItem(9).enabled);
  EXPECT_TRUE(program.DeviceItem(10).enabled);
  // Nothing was chosen: the active device with the lowest number is, and it is stored.
  EXPECT_EQ(program.state.activeKey, "k-one");
  // The table's own order would have put k-ten first, so k-one can only come from comparing
  // numbers.
  EXPECT_EQ(program.StoredActMon(), "k-one");
  EXPECT_TRUE(program.DeviceItem(1).checked);
  EXPECT_FALSE(program.DeviceItem(2).checked);
  EXPECT_FALSE(program.DeviceItem(10).checked);
  // Followers are the active devices besides the chosen one: numbers 1, 2 and 10 are active,
  // number 1 is chosen, which leaves 2. The inactive number 9 does not count.
  EXPECT_EQ(program.state.followerCount, 2);
  EXPECT_EQ(program.state.activeTarget, 40);
  EXPECT_TRUE(program.ShowsNumber("40"));
  EXPECT_EQ(program.state.runState, kRunRunning);
  EXPECT_TRUE(program.Controller().trayIcon.Enabled());
}

TEST_F(TrayMenuTest, HiddenInactiveDevicesAreLeftOut) {
  StartWith({std::begin(kOutOfOrder), std::end(kOutOfOrder)});
  // Only number 9 is inactive, so it is the one entry missing from the list below.
  program.Controller().hideInactiveBox.SetChecked(true);

  program.Controller().Menu().Rebuild();

  EXPECT_THAT(program.MenuCaptions(),
              ElementsAre("1. Display SDC 4142", "2. Monitor", "10. Monitor U2415", "-", "Settings",
                          "Restart", "Exit"));
}

TEST_F(TrayMenuTest, AChosenActiveDeviceKeepsItsCheckMark) {
  StartWith({std::begin(kOutOfOrder), std::end(kOutOfOrder)});
  // With a valid choice already present, Rebuild must not fall back to the lowest number. The
  // target then follows the chosen record, whose brightness is 30, and the followers are numbers 1
  // and 2.
  program.state.activeKey = "k-ten";

  program.Controller().Menu().Rebuild();

  EXPECT_TRUE(program.DeviceItem(10).checked);
  EXPECT_FALSE(program.DeviceItem(1).checked);
  EXPECT_EQ(program.state.activeTarget, 30);
  EXPECT_EQ(program.state.followerCount, 2);
}

TEST_F(TrayMenuTest, WithoutActiveDevicesThereIsNoCheckAndNoNumber) {
  // Each row changes the same two-record table in its own way before the rebuild. With no active
  // device there must be no chosen key, no follower and no check mark, and the tray shows the
  // application's icon in place of a number.
  struct Case {
    const char* name;
    std::function<void(RunningProgram&)> table;
    bool hide;
    std::vector<std::string> captions;
  };
  const Case cases[] = {
      {"no device table", [](RunningProgram& p) { p.state.store->Remove("devices"); }, false,
       kCommands},
      {"an empty device table", [](RunningProgram& p) { p.state.Devices().Clear(); }, false,
       kCommands},
      {"all devices inactive and hidden",
       [](RunningProgram& p) {
         p.Record(1)["active"] = false;
         p.Record(2)["active"] = false;
       },
       true,
       {"-", "Settings", "Restart", "Exit"}},
      {"all devices inactive and shown",
       [](RunningProgram& p) {
         p.Record(1)["active"] = false;
         p.Record(2)["active"] = false;
       },
       false,
       {"1. Display SDC 4142", "2. Monitor", "-", "Settings", "Restart", "Exit"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new program for each row, hiding the fixture's member of the same name, so that one row's
    // table cannot leak into the next.
    RunningProgram program(Machine({}));
    program.Start();
    program.SetMenuWords();
    program.state.Devices()["k-one"]["number"] = 1;
    program.state.Devices()["k-one"]["internal"] = true;
    program.state.Devices()["k-one"]["name"] = "SDC 4142";
    program.state.Devices()["k-two"]["number"] = 2;
    c.table(program);
    program.Controller().hideInactiveBox.SetChecked(c.hide);

    program.Controller().Menu().Rebuild();

    EXPECT_THAT(program.MenuCaptions(), ElementsAreArray(c.captions));
    // No key is chosen even where inactive devices are listed: only an active device can become
    // the chosen one.
    EXPECT_EQ(program.state.activeKey, "");
    EXPECT_EQ(program.state.followerCount, 0);
    EXPECT_TRUE(program.ShowsApplicationIcon());
    for (const auto& item : program.Controller().trayMenu.Items())
      EXPECT_FALSE(item->checked) << item->caption;
  }
}

TEST_F(TrayMenuTest, TheIconIsMutedWhileTheMenuIsRebuilt) {
  StartWith({std::begin(kOutOfOrder), std::end(kOutOfOrder)});
  // Storing the newly chosen device fails and is logged: a moment in the middle of the rebuild.
  program.sim.registry.RefuseOpen(kSettingsKey);
  // Filled at the instant the log changes, with the run state and the icon's enabled flag as they
  // are then. Exactly one pair is expected, so the rebuild logs once and does so while the icon is
  // muted; the checks after it show that both values are put back.
  std::vector<std::pair<int, bool>> seen;
  program.Controller().serviceLog.SetOnChanged(
      [&] { seen.emplace_back(program.state.runState, program.Controller().trayIcon.Enabled()); });

  program.Controller().Menu().Rebuild();

  EXPECT_THAT(seen, ElementsAre(std::pair(kRunStarting, false)));
  EXPECT_EQ(program.state.runState, kRunRunning);
  EXPECT_TRUE(program.Controller().trayIcon.Enabled());
}

TEST_F(TrayMenuTest, NoRebuildOnceClosingHasBegun) {
  StartWith({std::begin(kOutOfOrder), std::end(kOutOfOrder)});
  const std::vector<std::string> captions = program.MenuCaptions();
  // From here on the run state is kRunClosing, and Rebuild has to return without touching
  // anything. Had it run, the menu would list the four records and activeKey would be "k-one".
  program.Controller().OnSessionEnding();

  program.Controller().Menu().Rebuild();

  EXPECT_EQ(program.MenuCaptions(), captions);
  EXPECT_EQ(program.state.activeKey, "");
  EXPECT_EQ(program.state.runState, kRunClosing);
}

// Monitors #1 (active) at 50 and #2 at 30.
class ChooseDeviceTest : public ::testing::Test {
 protected:
  // The program discovers both monitors itself here. The rebuild after SetMenuWords makes monitor
  // #1 the checked device, which is the starting point of the tests below.
  ChooseDeviceTest() {
    program.Start();
    program.SetMenuWords();
    program.Controller().Menu().Rebuild();
  }

  // Reads of monitor #2 fail `failures` more times (all of them with nullopt).
  void SecondFailsReads(std::optional<uint32_t> failures) {
    sim::SimPhysicalMonitor& second = program.PhysicalMonitor(2);
    second.getBrightnessError = sim::kErrorGraphicsDdcciInvalidData;
    // The simulated limit counts failures from the monitor's very first read, so the reads already
    // made are added. After 3 earlier reads, for example, failures = 4 sets the limit to 7 and the
    // next four reads fail. Without a value the limit is left alone and the error stays for good.
    if (failures) second.getBrightnessFailures = Reads(2) + *failures;
  }
  uint32_t Reads(int number) {
    return program.sim.monitors.BrightnessReads(program.Handle(number));
  }

  RunningProgram program{Machine({}, {{0, 50, 100}, {0, 30, 100}})};
};

TEST_F(ChooseDeviceTest, ADeviceAnsweringOnTheFifthAttemptBecomesActiveAfterFourWaits) {
  SecondFailsReads(4);
  const uint32_t readsBefore = Reads(2);
  const uint64_t sleptBefore = program.sim.loop.SleptMs();
  // Two clocks are compared: TickCount64 shows how much time passed, SleptMs how much of it the
  // thread spent blocked.
  const uint64_t startTick = program.sim.loop.TickCount64();

  program.Choose(2);

  EXPECT_EQ(Reads(2) - readsBefore, 5u);
  // The waits are pauses of the choice, not of the program's thread.
  EXPECT_EQ(program.sim.loop.SleptMs() - sleptBefore, 0u);
  // Four failed reads are each followed by a wait of 100 ms, 4 * 100 = 400, and the fifth read
  // succeeds with no wait after it.
  EXPECT_EQ(program.sim.loop.TickCount64() - startTick, 400u);
  EXPECT_THAT(program.LogLinesWith("] Change active device:"),
              ElementsAre(program.Stamped("] Change active device: ok")));
  EXPECT_EQ(program.state.activeKey, program.Key(2));
  EXPECT_EQ(program.StoredActMon(), program.Key(2));
  EXPECT_TRUE(program.DeviceItem(2).checked);
  EXPECT_FALSE(program.DeviceItem(1).checked);
  EXPECT_EQ(program.state.activeTarget, 30);
  EXPECT_TRUE(program.ShowsNumber("30"));
  // Monitor #1 is still active and now follows #2.
  EXPECT_EQ(program.state.followerCount, 1);
  EXPECT_EQ(program.state.runState, kRunRunning);
  EXPECT_TRUE(program.Controller().trayIcon.Enabled());
}

TEST_F(ChooseDeviceTest, ADeviceThatNeverAnswersIsMarkedInactiveAfterFifteenAttempts) {
  SecondFailsReads(std::nullopt);
  const uint32_t readsBefore = Reads(2);
  const uint64_t sleptBefore = program.sim.loop.SleptMs();
  const uint64_t startTick = program.sim.loop.TickCount64();

  program.Choose(2);

  EXPECT_EQ(Reads(2) - readsBefore, 15u);
  EXPECT_EQ(program.sim.loop.SleptMs() - sleptBefore, 0u);
  // The last failed attempt is followed by a wait as well: 15 * 100 = 1500.
  EXPECT_EQ(program.sim.loop.TickCount64() - startTick, 1500u);
  EXPECT_THAT(program.LogLinesWith("] Change active device:"),
              ElementsAre(program.Stamped("] Change active device: failed")));
  EXPECT_FALSE(program.IsActive(2));
  EXPECT_FALSE(program.DeviceItem(2).enabled);
  // The earlier choice survives the failure. Monitor #2 is now inactive, so its item is disabled
  // and it no longer counts as a follower of #1.
  EXPECT_EQ(program.state.activeKey, program.Key(1));
  EXPECT_TRUE(program.DeviceItem(1).checked);
  EXPECT_EQ(program.state.activeTarget, 50);
  EXPECT_EQ(program.state.followerCount, 0);
}

TEST_F(ChooseDeviceTest, ChoosingTheActiveDeviceMakesNoAttempt) {
  const uint32_t readsBefore = Reads(1);
  const std::vector<std::string> captions = program.MenuCaptions();

  program.Choose(1);

  EXPECT_EQ(Reads(1), readsBefore);
  EXPECT_EQ(program.sim.loop.SleptMs(), 0u);
  // Picking the device that is already active is turned down before any read, yet it is logged
  // with the same "failed" line as a device that did not answer. The device itself stays active.
  EXPECT_THAT(program.LogLinesWith("] Change active device:"),
              ElementsAre(program.Stamped("] Change active device: failed")));
  EXPECT_EQ(program.state.activeKey, program.Key(1));
  EXPECT_EQ(program.MenuCaptions(), captions);
  EXPECT_TRUE(program.DeviceItem(1).checked);
}

TEST_F(ChooseDeviceTest, TicksAndClicksDuringTheWaitsDoNothing) {
  SecondFailsReads(std::nullopt);
  // Gives the ticks a value they would otherwise send, so that an empty DdcSent below means they
  // held back and not that they had nothing to do.
  program.Controller().Target().ProposeTarget(70);
  program.PointerTo(kOnIcon);
  // Posted messages run while the choice waits between its reads, which is how this click lands in
  // the middle of it.
  program.sim.loop.Post([&] { program.sim.pointer.ButtonUp(MouseButton::Left); });

  program.Choose(2);

  EXPECT_THAT(program.DdcSent(), IsEmpty()) << "ticks while the device is read send nothing";
  EXPECT_EQ(program.state.valueBeforeDim, 0) << "the click during the waits was ignored";
  EXPECT_TRUE(program.Controller().brightnessTimer.Enabled());
}

TEST_F(ChooseDeviceTest, ExitDuringTheWaitsEndsTheProgramOnceTheChoiceLetsGo) {
  SecondFailsReads(std::nullopt);
  // The exit arrives between two reads, when the choice is still using the program's state. The
  // shutdown has to wait until the choice has returned, and the choice gives up without writing a
  // result line, neither "ok" nor "failed".
  program.sim.loop.Post([&] { program.Controller().OnExitChosen(); });

  program.Choose(2);

  EXPECT_EQ(program.state.store, nullptr);
  EXPECT_TRUE(program.application.Terminated());
  EXPECT_THAT(program.LogLinesWith("] Change active device:"), IsEmpty());
}

TEST_F(ChooseDeviceTest, ARightClickOpensTheMenuAndRunsTheChosenItem) {
  // Pairs a menu caption with a test for the visible effect of its command.
  struct Case {
    std::string caption;
    std::function<bool(RunningProgram&)> done;
  };
  const Case cases[] = {
      {"2. Monitor MON2", [](RunningProgram& p) { return p.state.activeKey == p.Key(2); }},
      {"Settings", [](RunningProgram& p) { return p.Controller().window.Visible(); }},
      {"Restart", [](RunningProgram& p) { return p.sim.shell.opened.size() == 1; }},
      {"Exit", [](RunningProgram& p) { return p.application.Terminated(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    // Each command needs its own program, since Exit ends the one it runs in.
    RunningProgram program(Machine({}, {{0, 50, 100}, {0, 30, 100}}));
    program.Start();
    program.SetMenuWords();
    program.Controller().Menu().Rebuild();
    const std::vector<std::string> captions = program.MenuCaptions();
    // Stands in for the user: it gets the entries of the menu being opened and returns the index
    // of the one to pick, or no value to dismiss the menu.
    program.sim.tray.menuChooser = [&](const std::vector<platform::MenuEntry>& entries) {
      for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].caption == c.caption) return std::optional<size_t>(i);
      }
      return std::optional<size_t>();
    };
    program.PointerTo(kOnIcon);

    program.sim.pointer.ButtonUp(MouseButton::Right);
    // The chosen command does not run within the click itself, so the loop has to work off what is
    // still queued before the effect can be checked.
    program.Settle();

    using ShellCall = sim::SimNotificationArea::ShellCall;
    const auto& calls = program.sim.tray.Calls();
    // SetForeground has to be the call directly before the popup. On Windows a notification area
    // menu whose window is not in the foreground stays open when the user clicks elsewhere.
    const auto popup = std::find_if(calls.begin(), calls.end(), [](const auto& call) {
      return call.call == ShellCall::PopupMenu;
    });
    // Both are fatal checks because the next step dereferences the call before popup: that needs a
    // popup to exist and a call in front of it.
    ASSERT_NE(popup, calls.end());
    ASSERT_NE(popup, calls.begin());
    EXPECT_EQ(std::prev(popup)->call, ShellCall::SetForeground);
    ASSERT_TRUE(program.sim.tray.LastMenu().has_value());
    EXPECT_EQ(program.sim.tray.LastMenu()->at, kOnIcon);
    std::vector<std::string> shown;
    for (const platform::MenuEntry& entry : program.sim.tray.LastMenu()->entries)
      shown.push_back(entry.caption);
    EXPECT_EQ(shown, captions);
    EXPECT_TRUE(program.sim.tray.LastMenu()->entries[0].checked);
    EXPECT_TRUE(c.done(program));
  }
}

TEST_F(ChooseDeviceTest, ADismissedMenuChangesNothing) {
  // No menuChooser is set, so the menu opens and closes without a pick.
  program.PointerTo(kOnIcon);
  program.sim.pointer.ButtonUp(MouseButton::Right);

  EXPECT_TRUE(program.sim.tray.LastMenu().has_value());
  EXPECT_EQ(program.state.activeKey, program.Key(1));
  EXPECT_THAT(program.LogLinesWith("] Change active device:"), IsEmpty());
}

// Messages run while the tick waits for its device; the user's right click with a menu choice is
// one of them. The choice must wait for the tick.
// A tray host that shows the menu by itself (without asking the program at the click) has each
// menu as soon as it is built: at start-up and after a choice of another device.
TEST_F(ChooseDeviceTest, EveryBuiltMenuIsHandedToTheNotificationArea) {
  // Reads the menu published last and appends the check mark to the caption, so that one
  // comparison covers text, order and mark.
  const auto publishedCaptions = [this] {
    std::vector<std::string> captions;
    for (const platform::MenuEntry& entry : program.sim.tray.PublishedMenus().back())
      captions.push_back(entry.caption + (entry.checked ? " [x]" : ""));
    return captions;
  };
  // Start-up built it, and the fixture once more.
  ASSERT_EQ(program.sim.tray.PublishedMenus().size(), 2u);
  EXPECT_THAT(publishedCaptions(), ElementsAre("1. Monitor MON1 [x]", "2. Monitor MON2", "-",
                                               "Settings", "Restart", "Exit"));

  // Calls the item's handler directly, with no click and no popup, so the third menu can only come
  // from the rebuild that follows the choice.
  program.Controller().Menu().OnScreenChosen(program.DeviceItem(2));
  program.Settle();

  ASSERT_EQ(program.sim.tray.PublishedMenus().size(), 3u);
  EXPECT_THAT(publishedCaptions(), ElementsAre("1. Monitor MON1", "2. Monitor MON2 [x]", "-",
                                               "Settings", "Restart", "Exit"));
}

// Stages a right click and a menu choice in the middle of a brightness tick. The posted click runs
// while the tick waits for its device, the state is noted right after the click, and Settle then
// lets the postponed command run. A test compares the noted state with the final one.
class CommandInsideATickTest : public ChooseDeviceTest {
 protected:
  void ChooseInsideTheNextTick(const std::string& caption) {
    // The caption is captured by value because the tray keeps the chooser after this method has
    // returned.
    program.sim.tray.menuChooser = [&, caption](const std::vector<platform::MenuEntry>& entries) {
      for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].caption == caption) return std::optional<size_t>(i);
      }
      return std::optional<size_t>();
    };
    program.PointerTo(kOnIcon);
    // The tick must have a value to send, since it is while talking to the device that it lets the
    // posted click in.
    program.Controller().Target().ProposeTarget(60);
    program.sim.loop.Post([this] {
      program.sim.pointer.ButtonUp(MouseButton::Right);
      ASSERT_TRUE(program.state.tickInProgress) << "the click must come inside the tick";
      // Right after the click, inside the tick: nothing has run yet.
      activeDuringTick = program.state.activeKey;
      storeDuringTick = program.state.store != nullptr;
      choiceLoggedDuringTick = !program.LogLinesWith("] Change active device:").empty();
    });
    program.Controller().Loop().OnBrightnessTick();
    program.Settle();
  }

  // The starting values of the two flags are the ones the tests reject. If the click never runs,
  // or its assertion ends the lambda early, the tests fail instead of passing on untouched fields.
  std::string activeDuringTick;
  bool storeDuringTick = false;
  bool choiceLoggedDuringTick = true;
};

TEST_F(CommandInsideATickTest, ADeviceChoiceRunsAfterTheTick) {
  ChooseInsideTheNextTick("2. Monitor MON2");

  EXPECT_EQ(activeDuringTick, program.Key(1));
  EXPECT_FALSE(choiceLoggedDuringTick);
  // The tick finished its work on #1, then the choice made #2 active.
  EXPECT_THAT(program.DdcSent(), ElementsAre("60 to #1"));
  EXPECT_EQ(program.Field(1, "brightness"), 60);
  EXPECT_EQ(program.state.activeKey, program.Key(2));
  // The target is now the brightness of #2, not the 60 proposed for #1.
  EXPECT_EQ(program.state.activeTarget, 30);
  EXPECT_FALSE(program.state.tickInProgress);
  EXPECT_EQ(program.state.runState, kRunRunning);
  EXPECT_TRUE(program.Controller().brightnessTimer.Enabled());
}

TEST_F(CommandInsideATickTest, ExitRunsAfterTheTick) {
  ChooseInsideTheNextTick("Exit");

  // Had the exit run within the click, the store would already be gone here, with the tick still
  // needing it.
  EXPECT_TRUE(storeDuringTick);
  ASSERT_EQ(program.sim.monitors.SetCalls().size(), 1u);
  EXPECT_EQ(program.sim.monitors.SetCalls()[0].brightness, 60u);
  EXPECT_EQ(program.sim.machine.desktop[0].physical[0].current, 60u)
      << "the tick confirmed its value before the shutdown";
  EXPECT_EQ(program.state.store, nullptr);
  EXPECT_TRUE(program.application.Terminated());
  EXPECT_FALSE(program.Controller().brightnessTimer.Enabled());
}

// Display #1 and monitor #2, the monitor chosen as the active device; then WMI fails in a way no
// back end expects (the locator cannot be created), and the user chooses the display.
TEST(ChooseDeviceErrorTest, AnErrorWhileReadingTheChosenDeviceEndsTheChoiceNotTheProgram) {
  // The same failure is met on both paths to a choice: directly at rest, and postponed until a
  // tick is over. The expectations after the branch are the same for both.
  for (const bool insideTick : {false, true}) {
    SCOPED_TRACE(insideTick ? "chosen while a tick talks to the monitor" : "chosen at rest");
    RunningProgram program(Machine({{40, std::nullopt}}, {{0, 50, 100}}));
    AppController& controller = program.Start();
    program.SetMenuWords();
    controller.Menu().Rebuild();
    // This has to succeed before connectFailure is set. It makes monitor #2 the device to fall
    // back to and leaves one "ok" line in the log.
    program.Choose(2);
    ASSERT_EQ(program.state.activeKey, program.Key(2));
    program.sim.machine.connectFailure = "Class not registered";

    if (insideTick) {
      program.sim.tray.menuChooser = [](const std::vector<platform::MenuEntry>&) {
        // Entry 0 is the display, because devices come first and it has the lowest number.
        return std::optional<size_t>(0);
      };
      program.PointerTo(kOnIcon);
      controller.Target().ProposeTarget(60);
      program.sim.loop.Post([&] { program.sim.pointer.ButtonUp(MouseButton::Right); });
      controller.Loop().OnBrightnessTick();
      program.Settle();
    } else {
      program.Choose(1);
    }

    EXPECT_THAT(program.LogLinesWith("Class not registered"), ::testing::SizeIs(1));
    // The last line is the one to look at, as the choice of #2 above has already logged its own.
    EXPECT_EQ(program.LogLinesWith("] Change active device:").back(),
              program.Stamped("] Change active device: failed"));
    EXPECT_EQ(program.state.activeKey, program.Key(2));
    // A device that keeps failing to answer is marked inactive; an unexpected error says nothing
    // about the device, so its record stays active and it can be chosen again.
    EXPECT_TRUE(program.IsActive(1)) << "the display did not fail to answer";
    EXPECT_EQ(program.state.runState, kRunRunning);
    EXPECT_TRUE(controller.trayIcon.Enabled());
    EXPECT_FALSE(program.state.tickInProgress);
    EXPECT_TRUE(controller.brightnessTimer.Enabled());

    // The loop goes on working.
    controller.Target().ProposeTarget(80);
    // One tick must reach the monitor with the new value, which shows that neither the tick flag
    // nor the run state was left behind by the error.
    program.Ticks(1);
    EXPECT_EQ(program.PhysicalMonitor(2).current, 80u);
  }
}

}  // namespace
}  // namespace dimwell::test
