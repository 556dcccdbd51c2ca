// The two Windows screens' writes and set-and-verify, each against one simulated device.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "brightness_fixture.h"

namespace dimwell::test {
namespace {

using ::testing::ElementsAre;

// Checks how a screen is written, read and verified, using one simulated panel and one simulated
// monitor with a record for each. A test builds its own OneOfEach, bends the simulated machine and
// then calls Write or Read on a screen, or awaits UpdateBrightness on the control. It compares the
// result with the calls the simulator recorded, the fields of the device record and the log. Write
// sends a value and leaves the record alone, while UpdateBrightness reads the device and stores
// what it confirmed. The panel tests also count WMI sessions, because a session must be released
// on failure too.
const std::string kPanelInstance = "DISPLAY\\LEN40A0\\4&1a2b3c&0&UID4353_0";
// Above the signed 32-bit range, as real handles may be.
constexpr uint32_t kMonitorHandle = 0x80000051;
// The text the simulated system gives for the error; the program is expected to append it
// unchanged to its own message.
const std::string kInvalidHandleText =
    "This function failed because an invalid monitor handle was passed to it";

// One panel (device #1) and one monitor (device #2).
struct OneOfEach : BrightnessFixture {
  // Machine() is static because it is called for the base class, before any member of this struct
  // exists.
  OneOfEach() : BrightnessFixture(Machine()) {}
  static sim::SimMachine Machine() {
    sim::SimMachine machine;
    // The panel starts at 40 and the monitor at 30, so a value taken from the wrong device would
    // be noticed.
    machine.panels.push_back(sim::SimPanel{.instanceName = kPanelInstance, .brightness = 40});
    machine.desktop = sim::BareDesktops({sim::SimPhysicalMonitor{
        .handle = kMonitorHandle, .minimum = 10, .current = 30, .maximum = 80}});
    return machine;
  }
  // at() throws if a test has removed the panel, instead of reading past the end.
  sim::SimPanel& panel() { return sim.machine.panels.at(0); }
  // Members are initialised in the order they are declared, so the panel becomes device #1 and the
  // monitor #2. The expected log texts rely on that order.
  const std::string display = AddDisplayRecord(0);
  const std::string monitor = AddMonitorRecord(0);
};

// --- Panel write ---------------------------------------------------------------------------------

TEST(WmiPanelWriteTest, SendsTimeoutAndValueToTheMatchingDisplayAndReleasesTheSession) {
  OneOfEach f;
  EXPECT_TRUE(f.ScreenOf(f.display).Write(70));

  // Must stop the test when it fails, because the lines below index into the list.
  ASSERT_EQ(f.sim.wmi.SetCalls().size(), 1u);
  EXPECT_EQ(f.sim.wmi.SetCalls()[0].instanceName, kPanelInstance);
  EXPECT_EQ(f.sim.wmi.SetCalls()[0].timeout, 3);
  EXPECT_EQ(f.sim.wmi.SetCalls()[0].brightness, 70);
  ASSERT_EQ(f.sim.wmi.Queries().size(), 1u);
  EXPECT_EQ(f.sim.wmi.Queries()[0].wql,
            "SELECT * FROM WmiMonitorBrightnessMethods Where Active=True");
  EXPECT_EQ(f.sim.wmi.OpenSessions(), 0);
  EXPECT_TRUE(f.log.Entries().empty());
  // Sending is not confirming: only set-and-verify updates the record.
  EXPECT_EQ(f.Field(f.display, "brightness"), 40);
}

TEST(WmiPanelWriteTest, MethodResultDecidesSuccess) {
  struct Case {
    // What the WMI method returns; nullopt stands for a call that gives no value back.
    std::optional<int32_t> result;
    bool accepted;
  };
  // No value and 0 both count as success, while 5 makes Write return false and log a line.
  for (const Case& c : {Case{std::nullopt, true}, Case{0, true}, Case{5, false}}) {
    SCOPED_TRACE(c.result ? std::to_string(*c.result) : "no value");
    OneOfEach f;
    f.panel().setResult = c.result;
    EXPECT_EQ(f.ScreenOf(f.display).Write(70), c.accepted);
    if (c.accepted) {
      EXPECT_TRUE(f.log.Entries().empty());
    } else {
      EXPECT_THAT(f.log.Entries(),
                  ElementsAre(kStamp + "] ERROR!  Device #1 failed to set display brightness"));
    }
  }
}

TEST(WmiPanelWriteTest, UnreachableDisplayFailsSilently) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, since the lambdas below capture nothing and receive the
    // machine as an argument.
    void (*breakIt)(sim::SimMachine&);
    // How many sessions are opened in total: 0 when the service is down, so no connection is
    // tried, and 1 when the query runs but finds no object for the display.
    int sessions;
  };
  const Case cases[] = {
      {"service down", [](sim::SimMachine& m) { m.wmiServiceRunning = false; }, 0},
      {"no longer listed", [](sim::SimMachine& m) { m.panels.at(0).methodsClass = false; }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OneOfEach f;
    // Applied after the fixture is built, so the record exists and the display becomes unreachable
    // afterwards.
    c.breakIt(f.sim.machine);
    EXPECT_FALSE(f.ScreenOf(f.display).Write(70));
    EXPECT_TRUE(f.log.Entries().empty());
    EXPECT_TRUE(f.sim.wmi.SetCalls().empty());
    EXPECT_EQ(f.sim.wmi.TotalSessions(), c.sessions);
    EXPECT_EQ(f.sim.wmi.OpenSessions(), 0);
  }
}

TEST(WmiPanelWriteTest, OnlyTheFirstObjectOfADisplayIsSet) {
  OneOfEach f;
  // A second instance of the same panel maps to the same device key.
  f.sim.machine.panels.push_back(
      sim::SimPanel{.instanceName = "DISPLAY\\LEN40A0\\4&1a2b3c&0&UID4353_1", .brightness = 40});
  // Confirms the premise of the test: the two names differ in their last digit, yet both give the
  // key of device #1.
  ASSERT_EQ(WmiInstanceKey(f.seams, Variant(f.sim.machine.panels[1].instanceName)), f.display);
  // The first object refuses the value. If Write went on to the next match, a second call would be
  // recorded below.
  f.panel().setResult = 5;

  EXPECT_FALSE(f.ScreenOf(f.display).Write(70));
  ASSERT_EQ(f.sim.wmi.SetCalls().size(), 1u);
  EXPECT_EQ(f.sim.wmi.SetCalls()[0].instanceName, kPanelInstance);
}

TEST(WmiPanelWriteTest, ScriptingErrorIsLoggedAndTheSessionReleased) {
  struct Case {
    const char* name;
    void (*breakIt)(sim::SimMachine&);
  };
  // The error strikes at three successive stages: connecting, querying and calling the method.
  // Write must return false and release its session at all of them.
  const Case cases[] = {
      {"connect", [](sim::SimMachine& m) { m.connectError = "Access denied "; }},
      {"query",
       [](sim::SimMachine& m) { m.queryErrors["WmiMonitorBrightnessMethods"] = "Access denied "; }},
      {"method call", [](sim::SimMachine& m) { m.panels.at(0).invokeError = "Access denied "; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OneOfEach f;
    c.breakIt(f.sim.machine);
    EXPECT_FALSE(f.ScreenOf(f.display).Write(70));
    // The trailing space belongs to the error text and is logged with it; nothing is trimmed.
    EXPECT_THAT(f.log.Entries(), ElementsAre(kStamp + "] WMI message: Access denied "));
    EXPECT_EQ(f.sim.wmi.TotalSessions(), 1);
    EXPECT_EQ(f.sim.wmi.OpenSessions(), 0);
  }
}

TEST(WmiPanelWriteTest, OtherWmiFailuresReachTheCallerWithTheSessionReleased) {
  OneOfEach f;
  // connectFailure is a different kind of error from connectError above: it is not turned into a
  // log line and a false result but leaves Write as an exception.
  f.sim.machine.connectFailure = "Class not registered";
  EXPECT_THROW(f.ScreenOf(f.display).Write(70), platform::WmiFailure);
  EXPECT_TRUE(f.log.Entries().empty());
  EXPECT_EQ(f.sim.wmi.OpenSessions(), 0);
}

// --- Monitor write
// ---------------------------------------------------------------------------------

TEST(DdcMonitorWriteTest, SendsTheValueUnchangedToTheStoredHandle) {
  OneOfEach f;
  // 80 and 10 are the two ends of the monitor's range, and both must arrive without being scaled
  // or shifted.
  EXPECT_TRUE(f.ScreenOf(f.monitor).Write(80));
  EXPECT_TRUE(f.ScreenOf(f.monitor).Write(10));

  ASSERT_EQ(f.sim.monitors.SetCalls().size(), 2u);
  // The handle is larger than a signed 32-bit number can hold, so this also checks that storing it
  // in the record and reading it back preserves the value.
  EXPECT_EQ(f.sim.monitors.SetCalls()[0].handle, kMonitorHandle);
  EXPECT_EQ(f.sim.monitors.SetCalls()[0].brightness, 80u);
  EXPECT_EQ(f.sim.monitors.SetCalls()[1].brightness, 10u);
  EXPECT_TRUE(f.log.Entries().empty());
  EXPECT_EQ(f.Field(f.monitor, "brightness"), 30);
}

TEST(DdcMonitorWriteTest, FailureLogsTheSystemTextOfTheError) {
  OneOfEach f;
  // Unplugged after the record was made, so the stored handle no longer leads to a monitor.
  f.PhysicalAt(0).unplugged = true;
  EXPECT_FALSE(f.ScreenOf(f.monitor).Write(60));
  EXPECT_THAT(f.log.Entries(), ElementsAre(kStamp +
                                           "] ERROR!  Device #2 failed to set monitor "
                                           "brightness: " +
                                           kInvalidHandleText));
}

// --- Set and verify -----------------------------------------------------------------------------

struct ReadCase {
  const char* name;
  bool display;
  // Signed, so that a negative panel value can be given. For a monitor it is converted to
  // unsigned, which turns the lowest int32_t into 2147483648.
  int32_t reported;  // what the device holds
  // Either kReadBrightness, which accepts a value within the range, or the value that must be
  // found. With 50 expected and 48 held, the check fails and the record is kept.
  int expected;      // argument of UpdateBrightness
  bool confirmed;
  const char* logged;  // after the stamp; null: nothing
};

TEST(UpdateBrightnessTest, VerifyAndReadModes) {
  const ReadCase cases[] = {
      {"display read", true, 55, kReadBrightness, true, nullptr},
      {"display verify match", true, 55, 55, true, nullptr},
      {"display verify mismatch", true, 48, 50, false,
       "] Device #1 brightness check failed: check 50 get 48"},
      {"monitor read", false, 55, kReadBrightness, true, nullptr},
      {"monitor verify match", false, 55, 55, true, nullptr},
      {"monitor verify mismatch", false, 48, 50, false,
       "] Device #2 brightness check failed: check 50 get 48"},
      // A value outside the device's own range is a corrupt report: never adopted, never a match.
      {"display read above its range", true, 150, kReadBrightness, false,
       "] ERROR!  Device #1 reported brightness 150 outside its range 0 to 100"},
      {"display verify below its range", true, -7, 50, false,
       "] ERROR!  Device #1 reported brightness -7 outside its range 0 to 100"},
      {"monitor read beyond 2^31", false, std::numeric_limits<int32_t>::min(), kReadBrightness,
       false, "] ERROR!  Device #2 reported brightness 2147483648 outside its range 10 to 80"},
      {"monitor verify below its minimum", false, 5, 50, false,
       "] ERROR!  Device #2 reported brightness 5 outside its range 10 to 80"},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    OneOfEach f;
    // Both devices get the value, but just the one whose key is chosen below is read.
    f.panel().brightness = c.reported;
    f.PhysicalAt(0).current = static_cast<uint32_t>(c.reported);
    const std::string& key = c.display ? f.display : f.monitor;
    // Changing the simulated device does not touch the record, so this is still 40 for the panel
    // or 30 for the monitor.
    const int before = f.Field(key, "brightness");

    EXPECT_EQ(f.Await(f.control.UpdateBrightness(key, c.expected)), c.confirmed);
    // A confirmed value replaces the old one; otherwise the record stays. A panel reporting 150,
    // for example, keeps 40.
    EXPECT_EQ(f.Field(key, "brightness"), c.confirmed ? c.reported : before);
    if (c.logged) {
      EXPECT_THAT(f.log.Entries(), ElementsAre(kStamp + c.logged));
    } else {
      EXPECT_TRUE(f.log.Entries().empty());
    }
    // Set-and-verify only reads.
    EXPECT_TRUE(f.sim.wmi.SetCalls().empty());
    EXPECT_TRUE(f.sim.monitors.SetCalls().empty());
    EXPECT_EQ(f.sim.wmi.OpenSessions(), 0);
  }
}

TEST(UpdateBrightnessTest, UnreadableDisplayKeepsItsBrightness) {
  struct Case {
    const char* name;
    void (*breakIt)(sim::SimMachine&);
    int sessions;
    std::vector<std::string> logged;
  };
  // Two of the three cases log nothing: a stopped service or a missing panel just makes the read
  // fail. An error raised by WMI itself is logged.
  const Case cases[] = {
      {"service down", [](sim::SimMachine& m) { m.wmiServiceRunning = false; }, 0, {}},
      {"no longer listed", [](sim::SimMachine& m) { m.panels.clear(); }, 1, {}},
      {"scripting error",
       [](sim::SimMachine& m) { m.queryErrors["WmiMonitorBrightness"] = "Generic failure "; },
       1,
       {kStamp + "] WMI message: Generic failure "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OneOfEach f;
    c.breakIt(f.sim.machine);
    EXPECT_FALSE(f.Await(f.control.UpdateBrightness(f.display, kReadBrightness)));
    EXPECT_EQ(f.Field(f.display, "brightness"), 40);
    EXPECT_EQ(f.log.Entries(), c.logged);
    // The total tells how far the read got, and the open count on the next line tells whether it
    // cleaned up after itself.
    EXPECT_EQ(f.sim.wmi.TotalSessions(), c.sessions);
    EXPECT_EQ(f.sim.wmi.OpenSessions(), 0);
  }
}

TEST(UpdateBrightnessTest, UnreadableMonitorLogsTheSystemText) {
  OneOfEach f;
  f.PhysicalAt(0).unplugged = true;
  EXPECT_FALSE(f.Await(f.control.UpdateBrightness(f.monitor, kReadBrightness)));
  // A failed read must not replace the last known brightness.
  EXPECT_EQ(f.Field(f.monitor, "brightness"), 30);
  EXPECT_THAT(f.log.Entries(), ElementsAre(kStamp +
                                           "] ERROR!  Could not read brightness from "
                                           "device #2: " +
                                           kInvalidHandleText));
}

TEST(ScreenReadTest, APanelLooksAgainAtItsObjectAndAMonitorRepeatsItsOneReading) {
  OneOfEach f;
  // A value sent becomes visible 15 ms later and every read takes 10 ms: the first look still
  // sees the old value, the second the new one.
  f.panel().latencyMs = 15;
  // With the write at time 0, the first read ends at 10 ms, before the 15 ms have passed, and
  // gives 40. The second ends at 20 ms and gives 70.
  f.panel().callMs.readMs = 10;
  f.PhysicalAt(0).latencyMs = 15;
  f.PhysicalAt(0).callMs.readMs = 10;
  ASSERT_TRUE(f.ScreenOf(f.display).Write(70));

  // Both values start at 0, which neither device reports here, so a judge that was not called
  // would be noticed.
  struct Looks {
    int64_t first = 0;
    int64_t again = 0;
  };
  // Read hands the reading to a judge, a callback that may look once more before it decides. The
  // lambda notes both looks and returns a fixed verdict, so the test controls what Read should
  // answer.
  const auto read = [](Screen& screen, bool verdict, Looks& looks) {
    return screen.Read([&](BrightnessReading& reading) {
      looks.first = reading.Value();
      looks.again = reading.LookAgain();
      return verdict;
    });
  };
  Looks panel;
  EXPECT_TRUE(read(f.ScreenOf(f.display), true, panel));
  EXPECT_EQ(panel.first, 40);
  EXPECT_EQ(panel.again, 70);
  EXPECT_EQ(f.sim.wmi.OpenSessions(), 0);
  // The same timing as for the panel, but LookAgain() on a monitor gives back the first reading,
  // so the new value 60 is not seen.
  ASSERT_TRUE(f.ScreenOf(f.monitor).Write(60));
  Looks monitor;
  // The judge's verdict is the read's answer.
  EXPECT_FALSE(read(f.ScreenOf(f.monitor), false, monitor));
  EXPECT_EQ(monitor.first, 30);
  EXPECT_EQ(monitor.again, 30);
  // Confirms that the second look caused no further read of the monitor.
  EXPECT_EQ(f.sim.monitors.BrightnessReads(kMonitorHandle), 1u);
  EXPECT_TRUE(f.log.Entries().empty());
}

TEST(UpdateBrightnessTest, ADeviceWithoutAScreenIsNeitherWrittenNorRead) {
  OneOfEach f;
  // Removes the screen but leaves the device record, so the key is still known while there is
  // nothing to talk to.
  f.screens.erase(f.monitor);
  // SetBrightness takes no key and works on the active device, so the monitor has to be made
  // active first.
  f.state.activeKey = f.monitor;

  EXPECT_FALSE(f.Await(f.control.SetBrightness(60)));
  // This failed read adds nothing to the error count: the count is 1 after both calls, and that
  // one comes from the send.
  EXPECT_FALSE(f.Await(f.control.UpdateBrightness(f.monitor, kReadBrightness)));

  EXPECT_TRUE(f.sim.monitors.SetCalls().empty());
  EXPECT_EQ(f.sim.monitors.BrightnessReads(kMonitorHandle), 0u);
  EXPECT_EQ(f.Field(f.monitor, "brightness"), 30);
  // The failed send counts as any failed attempt.
  EXPECT_EQ(f.Field(f.monitor, "errors"), 1);
  EXPECT_TRUE(f.log.Entries().empty());
}

}  // namespace
}  // namespace dimwell::test
