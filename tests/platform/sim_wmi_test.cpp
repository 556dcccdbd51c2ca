/*
 * Checks the simulated WMI along the path a caller takes: Connect gives a session, ExecQuery its
 * results, Next one object at a time, and an object answers Get and Invoke. Objects are no
 * snapshots: one fetched before a set shows the new brightness once the panel's latency has
 * passed. The event loop is the clock for latencies and call times, and the SimWmi keeps its
 * record of sets and its session counts for the whole test.
 */
#include "platform/sim/sim_wmi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/sim_event_loop.h"

namespace dimwell::sim {
namespace {

constexpr std::string_view kMonitorIdQuery = "SELECT * FROM WmiMonitorID Where Active=True";
constexpr std::string_view kBrightnessQuery =
    "SELECT * FROM WmiMonitorBrightness Where Active=True";
constexpr std::string_view kMethodsQuery =
    "SELECT * FROM WmiMonitorBrightnessMethods Where Active=True";

// The flags decide whether the brightness and methods queries list the panel; the monitor ID query
// lists it either way.
SimPanel PanelNamed(std::string instanceName, bool brightnessClass, bool methodsClass) {
  SimPanel panel;
  panel.instanceName = std::move(instanceName);
  panel.brightnessClass = brightnessClass;
  panel.methodsClass = methodsClass;
  return panel;
}

struct SimWmiTest : ::testing::Test {
  std::unique_ptr<platform::WmiSession> Connect() { return wmi.Connect(".", "root\\WMI"); }

  // The objects of one query; the session ends before they are used, as the sim allows.
  std::vector<std::unique_ptr<platform::WmiObject>> Query(std::string_view wql) {
    const auto session = Connect();
    const auto objects = session->ExecQuery(wql);
    std::vector<std::unique_ptr<platform::WmiObject>> all;
    // Next returns null after the last object, which ends the loop.
    while (auto object = objects->Next())
      all.push_back(std::move(object));
    return all;
  }

  SimMachine machine;
  SimEventLoop loop;
  // Has to follow the machine and the loop, which must exist before it is constructed.
  SimWmi wmi{machine, loop};
};

TEST_F(SimWmiTest, EachClassListsItsPanelsInOrder) {
  // B has neither brightness class but is still a monitor with an ID; C can report its brightness
  // but offers no method to set it.
  machine.panels = {PanelNamed("A", true, true), PanelNamed("B", false, false),
                    PanelNamed("C", true, false)};
  struct Case {
    std::string_view query;
    std::vector<std::string> instances;
  };
  const Case cases[] = {
      {kMonitorIdQuery, {"A", "B", "C"}},
      {kBrightnessQuery, {"A", "C"}},
      {kMethodsQuery, {"A"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> instances;
    for (const auto& object : Query(c.query)) {
      instances.push_back(object->Get("InstanceName").ToString());
    }
    EXPECT_EQ(instances, c.instances) << c.query;
  }
}

TEST_F(SimWmiTest, DeliversNameFieldsAsCharacterCodesAndNullWhereUnset) {
  SimPanel panel = PanelNamed("A", true, true);
  panel.manufacturerName = {'A', 'B', 0};
  panel.userFriendlyNameLength = std::nullopt;
  panel.levels = std::nullopt;
  machine.panels = {panel};

  const auto id = Query(kMonitorIdQuery);
  const Variant manufacturer = id[0]->Get("ManufacturerName");
  ASSERT_TRUE(manufacturer.IsArray());
  EXPECT_EQ(manufacturer.AsArray()->DimCount(), 1);
  // Each character code arrives as a 32-bit integer, and the closing zero is delivered too, so a
  // reader has to stop at it.
  EXPECT_EQ(manufacturer.AsArray()->items,
            (std::vector<Variant>{Variant(int32_t{'A'}), Variant(int32_t{'B'}), Variant(0)}));
  EXPECT_TRUE(id[0]->Get("UserFriendlyNameLength").IsNull());
  EXPECT_TRUE(Query(kBrightnessQuery)[0]->Get("Level").IsNull());
  // A property of another class throws, while a property that exists but is unset gives null;
  // callers can tell the two apart.
  EXPECT_THROW(id[0]->Get("CurrentBrightness"), platform::WmiFailure);
}

TEST_F(SimWmiTest, SetBrightnessBecomesVisibleAfterThePanelsLatency) {
  SimPanel panel = PanelNamed("A", true, true);
  panel.brightness = 40;
  panel.latencyMs = 30;
  machine.panels = {panel};
  const uint64_t sentAt = loop.TickCount64();

  // The arguments are the timeout and then the brightness, as the recorded call below confirms.
  const Variant result = Query(kMethodsQuery)[0]->Invoke("WmiSetBrightness", {3, 60});
  EXPECT_TRUE(result.IsEmpty());
  // Queried once and read three times, which shows that the object follows the panel: 40 at 0 ms,
  // 40 at 29 ms and 60 at 30 ms.
  const auto brightness = Query(kBrightnessQuery);
  EXPECT_EQ(brightness[0]->Get("CurrentBrightness").ToInt(), 40);
  loop.Advance(29);
  EXPECT_EQ(brightness[0]->Get("CurrentBrightness").ToInt(), 40);
  loop.Advance(1);
  EXPECT_EQ(brightness[0]->Get("CurrentBrightness").ToInt(), 60);

  ASSERT_EQ(wmi.SetCalls().size(), 1u);
  EXPECT_EQ(wmi.SetCalls()[0].time, sentAt);
  EXPECT_EQ(wmi.SetCalls()[0].instanceName, "A");
  EXPECT_EQ(wmi.SetCalls()[0].timeout, 3);
  EXPECT_EQ(wmi.SetCalls()[0].brightness, 60);
}

TEST_F(SimWmiTest, RefusedOrFailingSetsKeepTheBrightness) {
  struct Case {
    const char* label;
    std::optional<int32_t> setResult;
    std::optional<std::string> invokeError;
    int32_t visible;
  };
  const Case cases[] = {
      {"result 0", 0, std::nullopt, 60},
      {"refused", 5, std::nullopt, 40},
      {"scripting error", std::nullopt, "Generic failure ", 40},
  };
  for (const Case& c : cases) {
    SimPanel panel = PanelNamed("A", true, true);
    panel.brightness = 40;
    panel.setResult = c.setResult;
    panel.invokeError = c.invokeError;
    // A new panel for each case puts the brightness back to 40, so a set that took effect earlier
    // cannot hide in a later result.
    machine.panels = {panel};
    const auto methods = Query(kMethodsQuery);
    if (c.invokeError) {
      EXPECT_THROW(methods[0]->Invoke("WmiSetBrightness", {3, 60}), platform::WmiScriptError)
          << c.label;
    } else {
      // A refusal is an ordinary return value, not an exception: the caller gets 5 and has to
      // check it, because the brightness stays at 40.
      EXPECT_EQ(methods[0]->Invoke("WmiSetBrightness", {3, 60}), Variant(*c.setResult)) << c.label;
    }
    EXPECT_EQ(Query(kBrightnessQuery)[0]->Get("CurrentBrightness").ToInt(), c.visible) << c.label;
  }
  // Refused and failing calls are recorded like the one that worked.
  EXPECT_EQ(wmi.SetCalls().size(), 3u);
}

TEST_F(SimWmiTest, FailuresStillEndTheComOperation) {
  machine.panels = {PanelNamed("A", true, true)};
  // Errors are keyed by class name, so a query for another class in the same session still
  // succeeds.
  machine.queryErrors["WmiMonitorBrightness"] = "Provider load failure ";
  {
    const auto session = Connect();
    EXPECT_EQ(wmi.OpenSessions(), 1);
    EXPECT_THROW(session->ExecQuery(kBrightnessQuery), platform::WmiScriptError);
    EXPECT_NO_THROW(session->ExecQuery(kMethodsQuery));  // another class
  }
  EXPECT_THROW(wmi.Connect(".", "root\\CIMV2"), platform::WmiScriptError);
  machine.connectError = "Access denied ";
  try {
    Connect();
    // Without this line a Connect that does not throw would let the test pass.
    ADD_FAILURE() << "Connect did not throw";
  } catch (const platform::WmiScriptError& error) {
    EXPECT_STREQ(error.Description(), "Access denied ");
  }
  machine.connectFailure = "Class not registered";
  EXPECT_THROW(Connect(), platform::WmiFailure);
  EXPECT_EQ(wmi.OpenSessions(), 0);
  // Each attempt to connect counts, including the three that threw: one session that opened, the
  // other namespace, the denied access and the unregistered class. None may stay open after a
  // throw.
  EXPECT_EQ(wmi.TotalSessions(), 4);
}

TEST_F(SimWmiTest, ServiceStateFollowsTheMachine) {
  EXPECT_EQ(wmi.QueryServiceState("winmgmt"), platform::ServiceState::Running);
  machine.wmiServiceRunning = false;
  EXPECT_EQ(wmi.QueryServiceState("winmgmt"), platform::ServiceState::NotRunning);
  // An unknown service gives no state at all, which differs from one that is installed but
  // stopped.
  EXPECT_EQ(wmi.QueryServiceState("nosuchservice"), std::nullopt);
}

TEST_F(SimWmiTest, TheMethodAndBrightnessReadsKeepTheThreadForThePanelsCallTimes) {
  SimPanel panel = PanelNamed("A", true, true);
  panel.brightness = 40;
  panel.latencyMs = 30;
  panel.callMs = {.readMs = 40, .writeMs = 100};
  machine.panels = {panel};
  const auto methods = Query(kMethodsQuery);
  const auto brightness = Query(kBrightnessQuery);
  int ran = 0;
  // A probe: it stays queued until the loop takes messages, so it would run only if a device call
  // did so.
  loop.Post([&] { ++ran; });
  const uint64_t start = loop.TickCount64();

  methods[0]->Invoke("WmiSetBrightness", {3, 60});
  EXPECT_EQ(loop.TickCount64() - start, 100u);
  // The value shows 30 ms after the method returned, and the read itself takes 40 ms.
  EXPECT_EQ(brightness[0]->Get("CurrentBrightness").ToInt(), 60);
  // The set ends at 100 ms, the value shows at 130 and the read ends at 140. Since it returned 60,
  // a read reports the value as of its end; taken at its start it would have been 40.
  EXPECT_EQ(loop.TickCount64() - start, 140u);
  EXPECT_EQ(wmi.SetCalls()[0].time, start) << "the call is recorded as it begins";
  EXPECT_EQ(ran, 0) << "no message runs inside a device call";
  // The set and the read follow each other with no message between them, so 100 and 40 make one
  // stretch.
  EXPECT_EQ(loop.LongestBlockedMs(), 140u);
  // Queries and other properties cost nothing.
  brightness[0]->Get("InstanceName");
  Query(kMonitorIdQuery);
  EXPECT_EQ(loop.TickCount64() - start, 140u);
}

TEST_F(SimWmiTest, AnUnpluggedPanelIsListedByNoClass) {
  machine.panels = {PanelNamed("A", true, true), PanelNamed("B", true, true)};
  // Both of A's class flags are on, so only the unplugging can keep it out of the lists.
  machine.panels[0].unplugged = true;
  for (std::string_view query : {kMonitorIdQuery, kBrightnessQuery, kMethodsQuery}) {
    const auto objects = Query(query);
    ASSERT_EQ(objects.size(), 1u) << query;
    EXPECT_EQ(objects[0]->Get("InstanceName").ToString(), "B") << query;
  }
}

}  // namespace
}  // namespace dimwell::sim
