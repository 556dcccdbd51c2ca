/*
 * Checks how monitors are read and set over DDC/CI through one shared DdcLibrary, with a fake
 * ddcutil API and a fake sysfs tree in place of the hardware. The fixture describes the same
 * displays twice, as connectors in sysfs and as ddcutil's list, and MonitorOn joins a connector to
 * the library. The first call that needs a display runs detection and opens it; ForgetDisplays
 * makes the next such call detect again. The tests change the fake displays between calls and
 * check the statuses, the counts of detections and opens, and two separate logs: `logged` for the
 * library's lines and `f.log` for the screens'.
 */
#include "platform/linux/screens/ddc_monitor.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "linux/ddc/fake_ddc_api.h"
#include "linux/screens/logged.h"
#include "linux/support/fake_sysfs.h"
#include "platform/linux/ddc/ddc_error_text.h"
#include "support/sim_fixture.h"

namespace dimwell::linux_platform {
namespace {

using testing::FakeDdcApi;
using testing::FakeDdcDisplay;
using testing::FakeSysfs;
using testing::Logged;
using testing::MakeEdid;

// The same bus number goes into the connector and into ddcutil's display, which is how a monitor
// finds its own entry in the list.
constexpr int kPanelBus = 3;
constexpr int kDellBus = 5;
constexpr int kLgBus = 6;
// The product numbers go into the EDID on both sides, so a display without a bus can still be
// matched to its connector.
constexpr uint16_t kDellProduct = 0x41A8;
constexpr uint16_t kLgProduct = 0x5B7F;

// The service log's text of a status: ddcutil's description of its own codes, as the Linux
// program's system information gives it.
std::string Text(DdcStatus status) {
  // Statuses are negative while DdcErrorText takes the number without its sign. A code it has no
  // text for gives an empty string.
  return DdcErrorText(static_cast<uint32_t>(-status)).value_or("");
}

// A laptop with its panel and two monitors, one port left empty; ddcutil lists the panel (which
// gave it no DDC/CI answer) and both monitors.
class DdcMonitorTest : public ::testing::Test {
 protected:
  DdcMonitorTest() {
    sysfs.AddConnector("card1-eDP-1", true, MakeEdid("BOE", 0x0A1B), kPanelBus);
    sysfs.AddConnector("card1-DP-1", true, MakeEdid("DEL", kDellProduct), kDellBus);
    sysfs.AddConnector("card1-DP-2", false, {});
    sysfs.AddConnector("card1-HDMI-A-1", true, MakeEdid("GSM", kLgProduct), kLgBus);
    // The order matters: Dell() and Lg() go by position, and the panel is entry 0. The LG's
    // brightness and maximum both exceed 255, so a value cut to its low byte would show. It also
    // has no capabilities, which one test relies on.
    api.displays = {{.i2cBus = kPanelBus, .edid = MakeEdid("BOE", 0x0A1B), .answersDdc = false},
                    {.i2cBus = kDellBus,
                     .edid = MakeEdid("DEL", kDellProduct),
                     .modelName = "DELL U2415",
                     .brightness = 70,
                     .maximum = 100,
                     .capabilities = "(prot(monitor)model(U2415)vcp(10 12))"},
                    {.i2cBus = kLgBus,
                     .edid = MakeEdid("GSM", kLgProduct),
                     .brightness = 0x0123,
                     .maximum = 0x0400}};
  }

  // Looked up at each call, so a test may add displays without being left with a stale reference.
  // Once the Dell is erased, though, this would name the LG.
  FakeDdcDisplay& Dell() { return api.displays[1]; }
  FakeDdcDisplay& Lg() { return api.displays[2]; }

  // The monitor on `connector` of `machine`, sharing `library`.
  std::unique_ptr<DdcMonitor> MonitorOn(std::string_view connector, const FakeSysfs& machine,
                                        std::shared_ptr<DdcLibrary> on) {
    for (const DrmConnector& c : ListDrmConnectors(machine.Root())) {
      if (c.name == connector) return std::make_unique<DdcMonitor>(on, c, f.log);
    }
    ADD_FAILURE() << "no connector " << connector;
    return nullptr;
  }
  std::unique_ptr<DdcMonitor> MonitorOn(std::string_view connector) {
    return MonitorOn(connector, sysfs, library);
  }

  FakeSysfs sysfs;
  FakeDdcApi api;
  std::vector<std::string> logged;
  // Declared after `api` and `logged`, which it uses, so it is built after them and destroyed
  // before them.
  std::shared_ptr<DdcLibrary> library = std::make_shared<DdcLibrary>(
      api, [this](std::string_view line) { logged.emplace_back(line); });
  test::SimFixture f;
};

TEST_F(DdcMonitorTest, NothingIsDetectedOrOpenedBeforeACallNeedsIt) {
  const auto dell = MonitorOn("card1-DP-1");
  const auto lg = MonitorOn("card1-HDMI-A-1");
  EXPECT_EQ(dell->Kind(), ScreenKind::ExternalMonitor);
  EXPECT_EQ(dell->Connector(), "card1-DP-1");
  // Building a monitor and asking for its kind or connector needs only what sysfs told.
  EXPECT_EQ(api.detections, 0);
  EXPECT_EQ(api.OpenDisplays(), 0);
  EXPECT_TRUE(logged.empty());
}

TEST_F(DdcMonitorTest, TheLaptopPanelIsNeverAskedOverDdc) {
  const auto panel = MonitorOn("card1-eDP-1");
  DdcFeatureValue value;
  // The refusal comes before any detection or bus probe, so it rests on the connector and not on
  // the panel's silence in ddcutil's list.
  EXPECT_EQ(panel->ReadBrightness(value), DDCRC_INVALID_DISPLAY);
  EXPECT_EQ(panel->WriteBrightness(50), DDCRC_INVALID_DISPLAY);
  EXPECT_EQ(api.displays[0].opens, 0);
  EXPECT_EQ(api.detections, 0);
  EXPECT_TRUE(api.probedBuses.empty());
}

TEST_F(DdcMonitorTest, BrightnessIsFeature0x10InTheMonitorsOwnRange) {
  const auto dell = MonitorOn("card1-DP-1");
  const auto lg = MonitorOn("card1-HDMI-A-1");
  DdcFeatureValue value;
  // The LG is read first although the Dell was built first, so each monitor has to pick its
  // display by connector and not by the order of calls.
  ASSERT_EQ(lg->ReadBrightness(value), kDdcOk);
  EXPECT_EQ(value.current, 0x0123);
  EXPECT_EQ(value.maximum, 0x0400);

  ASSERT_EQ(dell->WriteBrightness(35), kDdcOk);
  EXPECT_EQ(Dell().brightness, 35);
  ASSERT_EQ(dell->ReadBrightness(value), kDdcOk);
  EXPECT_EQ(value.current, 35);
  EXPECT_EQ(value.maximum, 100);
  EXPECT_EQ(Lg().brightness, 0x0123) << "the write went to the wrong monitor";

  // As a screen: the judge gets the value, and a second look repeats it.
  ASSERT_TRUE(dell->Write(60));
  int64_t seen = -1;
  int64_t again = -1;
  ASSERT_TRUE(dell->Read([&](BrightnessReading& reading) {
    seen = reading.Value();
    // The fake moves on to 61 between the two looks, so a second look that asked the monitor again
    // would show it. DDC/CI keeps the first value, unlike the sysfs panel.
    Dell().brightness = 61;
    again = reading.LookAgain();
    return true;
  }));
  EXPECT_EQ(seen, 60);
  EXPECT_EQ(again, 60);
  EXPECT_FALSE(dell->Read([](BrightnessReading&) { return false; }));

  // Each display was opened once, at its first call, and stays open; detection ran once.
  EXPECT_EQ(Dell().opens, 1);
  EXPECT_EQ(Lg().opens, 1);
  EXPECT_EQ(api.OpenDisplays(), 2);
  EXPECT_EQ(api.detections, 1);
  EXPECT_TRUE(Logged(f.log).empty());
}

TEST_F(DdcMonitorTest, AValueBeyondSixteenBitsIsRefusedUnsent) {
  // The screen's log takes its error texts from the simulated system, keyed by the positive code,
  // so the text must be put there before the failing write.
  f.sim.system.errorMessages[-DDCRC_ARG] = Text(DDCRC_ARG);
  const auto dell = MonitorOn("card1-DP-1");
  dell->SetNumber(2);
  EXPECT_EQ(dell->WriteBrightness(0x10000), DDCRC_ARG);
  EXPECT_EQ(dell->WriteBrightness(-1), DDCRC_ARG);
  // Three values are refused but only this call logs: WriteBrightness just returns the status,
  // while Write turns it into a line with the number from SetNumber.
  EXPECT_FALSE(dell->Write(0x10000));
  EXPECT_EQ(Dell().brightness, 70);
  EXPECT_EQ(Logged(f.log), std::vector<std::string>{"] ERROR!  Device #2 failed to set monitor "
                                                    "brightness: " +
                                                    Text(DDCRC_ARG)});
  // The highest value that fits is sent although the Dell's maximum is 100; the limit checked here
  // is the sixteen bits of the feature, not the monitor's range.
  ASSERT_EQ(dell->WriteBrightness(0xFFFF), kDdcOk);
  EXPECT_EQ(Dell().brightness, 0xFFFF);
}

TEST_F(DdcMonitorTest, CapabilitiesComeAsTheMonitorSentThem) {
  const auto dell = MonitorOn("card1-DP-1");
  std::string capabilities;
  ASSERT_EQ(dell->ReadCapabilities(capabilities), kDdcOk);
  EXPECT_EQ(capabilities, Dell().capabilities);
  // A monitor without capabilities sends none at all.
  const auto lg = MonitorOn("card1-HDMI-A-1");
  // The old text must be gone after a successful call with nothing to report, or a caller would
  // take it for the monitor's answer.
  capabilities = "untouched";
  ASSERT_EQ(lg->ReadCapabilities(capabilities), kDdcOk);
  EXPECT_EQ(capabilities, "");
}

TEST_F(DdcMonitorTest, AFailedCallGivesItsStatusAndTheScreenLogsItsText) {
  struct Case {
    const char* name;
    DdcStatus status;
    std::string text;
    // An errno failure closes the display, so each call after it opens it again.
    int opens;
  };
  const Case cases[] = {
      {"too many retries", DDCRC_RETRIES, Text(DDCRC_RETRIES), 1},
      {"null response", DDCRC_NULL_RESPONSE, Text(DDCRC_NULL_RESPONSE), 1},
      {"I/O error", -EIO, "Input/output error", 4},
      {"device gone", -ENXIO, "No such device or address", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSysfs machine;
    machine.AddConnector("card1-DP-1", true, MakeEdid("DEL", kDellProduct), kDellBus);
    FakeDdcApi ddc;
    // The display is given no EDID, so the bus number alone has to match it to the connector.
    ddc.displays = {{.i2cBus = kDellBus, .brightness = 40}};
    test::SimFixture run;
    run.sim.system.errorMessages[static_cast<uint32_t>(-c.status)] = c.text;
    DdcMonitor monitor(std::make_shared<DdcLibrary>(ddc, [](std::string_view) {}),
                       ListDrmConnectors(machine.Root()).at(0), run.log);
    monitor.SetNumber(3);

    DdcFeatureValue value;
    // A good read comes first, so the display is already open when the failures start.
    ASSERT_EQ(monitor.ReadBrightness(value), kDdcOk);
    ddc.displays[0].featureStatus = c.status;
    EXPECT_EQ(monitor.ReadBrightness(value), c.status);
    EXPECT_FALSE(monitor.Read([](BrightnessReading&) { return true; }));
    EXPECT_FALSE(monitor.Write(50));
    // The direct ReadBrightness above failed too but left no line; only the screen's Read and
    // Write log.
    EXPECT_EQ(Logged(run.log),
              (std::vector<std::string>{
                  "] ERROR!  Could not read brightness from device #3: " + c.text,
                  "] ERROR!  Device #3 failed to set monitor brightness: " + c.text}));

    // The same monitor object recovers by itself once the display answers again.
    ddc.displays[0].featureStatus = kDdcOk;
    ASSERT_EQ(monitor.ReadBrightness(value), kDdcOk);
    EXPECT_EQ(value.current, 40);
    EXPECT_EQ(ddc.displays[0].opens, c.opens);
  }
}

TEST_F(DdcMonitorTest, AnUnusableBusIsToldOnceWithItsCureAndSparesTheOtherMonitors) {
  const std::string noAccess =
      "No access to /dev/i2c-5 for DDC/CI with the monitor on card1-DP-1: the udev rule installed "
      "with Dimwell, or membership of group i2c, grants it";
  const std::string noDevice =
      "No /dev/i2c-5 for DDC/CI with the monitor on card1-DP-1: it appears when the kernel module "
      "i2c-dev is loaded, which Dimwell's package does at boot";
  struct Case {
    const char* name;
    bool listed;  // ddcutil lists the display and fails to open it, or leaves the bus out
    DdcStatus busStatus;
    std::string line;
  };
  const Case cases[] = {
      {"open refused", true, -EACCES, noAccess},
      {"bus left out, no access", false, -EACCES, noAccess},
      {"bus left out, no device file", false, -ENOENT, noDevice},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSysfs machine;
    machine.AddConnector("card1-DP-1", true, MakeEdid("DEL", kDellProduct), kDellBus);
    machine.AddConnector("card1-HDMI-A-1", true, MakeEdid("GSM", kLgProduct), kLgBus);
    FakeDdcApi ddc;
    ddc.displays = {{.i2cBus = kLgBus, .brightness = 20}};
    // When the display is listed, the error comes from opening it. Otherwise the monitor finds no
    // entry for its bus, and the error comes from probing the bus itself.
    if (c.listed) ddc.displays.push_back({.i2cBus = kDellBus, .openStatus = c.busStatus});
    ddc.busAccess[kDellBus] = c.busStatus;
    std::vector<std::string> lines;
    const auto shared =
        std::make_shared<DdcLibrary>(ddc, [&](std::string_view line) { lines.emplace_back(line); });
    const auto dell = MonitorOn("card1-DP-1", machine, shared);
    const auto lg = MonitorOn("card1-HDMI-A-1", machine, shared);

    DdcFeatureValue value;
    std::string capabilities;
    EXPECT_EQ(dell->ReadBrightness(value), c.busStatus);
    EXPECT_EQ(dell->WriteBrightness(30), c.busStatus);
    EXPECT_EQ(dell->ReadCapabilities(capabilities), c.busStatus);
    // Three calls failed with the same status, yet the line with the cure appears once.
    EXPECT_EQ(lines, std::vector<std::string>{c.line});

    // The LG goes through the same library, so the Dell's failure must not be kept for the library
    // as a whole.
    ASSERT_EQ(lg->ReadBrightness(value), kDdcOk);
    EXPECT_EQ(value.current, 20);
    EXPECT_EQ(lines.size(), 1u);
  }
}

TEST_F(DdcMonitorTest, WhatLibddcutilPrintsGoesToTheLogALineEachAfterItsCall) {
  // Its start-up lines arrive with the first call that needs detection.
  api.output =
      "Unable to open directory /sys/class/drm: No such file or directory\n"
      "No video cards found in /sys/class/drm. Disabling experimental detection of display "
      "hotplug events.\n";
  const auto dell = MonitorOn("card1-DP-1");
  // Detection can be asked for directly, and later monitor calls then reuse its list.
  ASSERT_EQ(library->Detect(), kDdcOk);
  EXPECT_EQ(logged, (std::vector<std::string>{
                        "libddcutil: Unable to open directory /sys/class/drm: No such file or "
                        "directory",
                        "libddcutil: No video cards found in /sys/class/drm. Disabling "
                        "experimental detection of display hotplug events."}));
  // Cleared so that the next check sees only what the failing read printed.
  logged.clear();
  Dell().featureStatus = DDCRC_RETRIES;
  api.output = "  Maximum retries exceeded \r\n\n";  // blank lines and trailing blanks go
  DdcFeatureValue value;
  EXPECT_EQ(dell->ReadBrightness(value), DDCRC_RETRIES);
  // The text is split at line ends; the space and \r at the end go, the two leading spaces stay,
  // and the blank line gives no entry.
  EXPECT_EQ(logged, std::vector<std::string>{"libddcutil:   Maximum retries exceeded"});
  // The output is taken away when it is logged, so the next call cannot log it a second time.
  EXPECT_TRUE(api.output.empty());
  EXPECT_EQ(api.detections, 1);
}

TEST_F(DdcMonitorTest, AMonitorSilentAtDetectionIsToldOnceAndNeverAsked) {
  // libddcutil lists a monitor with DDC/CI switched off, and its calls would fail with ENXIO.
  Dell().answersDdc = false;
  const auto dell = MonitorOn("card1-DP-1");
  DdcFeatureValue value;
  std::string capabilities;
  EXPECT_EQ(dell->ReadBrightness(value), DDCRC_INVALID_DISPLAY);
  EXPECT_EQ(dell->ReadBrightness(value), DDCRC_INVALID_DISPLAY);
  EXPECT_EQ(dell->ReadCapabilities(capabilities), DDCRC_INVALID_DISPLAY);
  EXPECT_EQ(logged, std::vector<std::string>{
                        "No DDC/CI answer on /dev/i2c-5 from the monitor on card1-DP-1: DDC/CI may "
                        "be switched off in the monitor's own menu"});
  EXPECT_EQ(Dell().opens, 0);
  // Not even one call reached the display: the answer comes from what detection found, so a silent
  // monitor costs no waiting.
  EXPECT_EQ(Dell().calls, 0);
  // The other monitor is read as ever.
  EXPECT_EQ(MonitorOn("card1-HDMI-A-1")->ReadBrightness(value), kDdcOk);
}

TEST_F(DdcMonitorTest, ASlowMonitorGetsLongerWaitsFromItsNextCallOnAndAloneSo) {
  // The Dell's replies come after 1.5 times the protocol's wait: libddcutil reads only nulls.
  Dell().neededMultiplier = 1.5;
  const auto dell = MonitorOn("card1-DP-1");
  const auto lg = MonitorOn("card1-HDMI-A-1");
  DdcFeatureValue value;
  // The call that finds the monitor slow still fails. The longer wait applies from the next call,
  // so the caller has to read again.
  EXPECT_EQ(dell->ReadBrightness(value), DDCRC_ALL_RESPONSES_NULL);
  EXPECT_EQ(logged, std::vector<std::string>{
                        "The monitor on card1-DP-1 answers later than DDC/CI's timing: libddcutil "
                        "waits 2 times as long for it from now on"});
  // Discovery's second read, at once, gets the answer.
  ASSERT_EQ(dell->ReadBrightness(value), kDdcOk);
  EXPECT_EQ(value.current, 70);
  // The wait went from 1 to 2, which covers the 1.5 the Dell needs.
  EXPECT_EQ(Dell().lastMultiplier, 2.0);
  // The other monitor keeps the protocol's timing, and the Dell its own.
  ASSERT_EQ(lg->ReadBrightness(value), kDdcOk);
  EXPECT_EQ(Lg().lastMultiplier, 1.0);
  ASSERT_EQ(dell->ReadBrightness(value), kDdcOk);
  EXPECT_EQ(Dell().lastMultiplier, 2.0);
  EXPECT_EQ(logged.size(), 1u);

  // One that never answers in time stops growing at eight times.
  Lg().neededMultiplier = 100;
  // The first three reads fail at 1, 2 and 4 times and each raises the wait; the other three fail
  // at 8, where it stays.
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(lg->ReadBrightness(value), DDCRC_ALL_RESPONSES_NULL);
  EXPECT_EQ(Lg().lastMultiplier, 8.0);
  // One line from the Dell and three from the LG's steps to 2, 4 and 8. Failures at the limit add
  // none.
  EXPECT_EQ(logged.size(), 4u);
}

// libddcutil keeps the multiplier per thread: detection runs on the loop's thread, later calls on
// the monitors' worker, which must be given the slow monitor's waits afresh (and back again).
TEST_F(DdcMonitorTest, ASlowMonitorsWaitsAreGivenAgainOnEachThreadThatCallsTheLibrary) {
  Dell().neededMultiplier = 1.5;
  const auto dell = MonitorOn("card1-DP-1");
  const auto lg = MonitorOn("card1-HDMI-A-1");
  DdcFeatureValue value;
  // This read finds the slowness and the next one uses the longer wait, so this thread is left at
  // 2 before the other one starts.
  EXPECT_EQ(dell->ReadBrightness(value), DDCRC_ALL_RESPONSES_NULL);
  ASSERT_EQ(dell->ReadBrightness(value), kDdcOk);

  DdcStatus onWorker = kDdcOk;
  double lgOnWorker = 0;
  // The thread is joined at once, so the two never call the library at the same time and the
  // results are complete when they are checked.
  std::thread([&] {
    onWorker = dell->ReadBrightness(value);
    ASSERT_EQ(lg->ReadBrightness(value), kDdcOk);
    // Copied here because the LG is read again on the first thread below, which overwrites the
    // fake's record.
    lgOnWorker = Lg().lastMultiplier;
  }).join();
  EXPECT_EQ(onWorker, kDdcOk);
  EXPECT_EQ(Dell().lastMultiplier, 2.0);
  EXPECT_EQ(lgOnWorker, 1.0);
  // The loop's thread was left at 2 and the library last told 1 for the other thread.
  ASSERT_EQ(lg->ReadBrightness(value), kDdcOk);
  EXPECT_EQ(Lg().lastMultiplier, 1.0);
  EXPECT_EQ(logged.size(), 1u) << "no new slowness was found";
}

TEST_F(DdcMonitorTest, EveryMonitorSharesTheLibrarysOneWorker) {
  const auto dell = MonitorOn("card1-DP-1");
  const auto lg = MonitorOn("card1-HDMI-A-1");
  // Two empty names would be equal as well, so this check gives the next one its meaning.
  EXPECT_FALSE(dell->WorkerLane().empty());
  EXPECT_EQ(dell->WorkerLane(), lg->WorkerLane());
}

TEST_F(DdcMonitorTest, AMonitorDdcutilDoesNotListFailsAsNoDisplay) {
  api.displays.erase(api.displays.begin() + 1);  // the Dell's bus opens but nothing answers
  const auto dell = MonitorOn("card1-DP-1");
  DdcFeatureValue value;
  EXPECT_EQ(dell->ReadBrightness(value), DDCRC_INVALID_DISPLAY);
  // With no entry in the list the bus is probed to find the cause. It opens without error, so
  // there is no access problem to tell and only the status is returned.
  EXPECT_EQ(api.probedBuses, std::vector<int>{kDellBus});
  EXPECT_TRUE(logged.empty());
}

TEST_F(DdcMonitorTest, AFailedDetectionIsToldAndTriedAgain) {
  api.detectStatus = DDCRC_INTERNAL_ERROR;
  const auto dell = MonitorOn("card1-DP-1");
  DdcFeatureValue value;
  // A failed detection is not kept as an empty list: its status goes to the caller, and the next
  // call detects again, which makes two in all.
  EXPECT_EQ(dell->ReadBrightness(value), DDCRC_INTERNAL_ERROR);
  api.detectStatus = kDdcOk;
  ASSERT_EQ(dell->ReadBrightness(value), kDdcOk);
  EXPECT_EQ(value.current, 70);
  EXPECT_EQ(api.detections, 2);
}

TEST_F(DdcMonitorTest, AMonitorOffTheConnectorsBusIsFoundByItsEdid) {
  // Without a bus number there is nothing to compare with the connector's bus, so the EDID, equal
  // on both sides, has to decide.
  Lg().i2cBus.reset();  // reached over USB
  const auto lg = MonitorOn("card1-HDMI-A-1");
  DdcFeatureValue value;
  ASSERT_EQ(lg->ReadBrightness(value), kDdcOk);
  EXPECT_EQ(value.current, 0x0123);
  EXPECT_EQ(Lg().opens, 1);
}

// After a change of the screens libddcutil probes the buses again, which closes every display it
// had open: the monitors of before and of after reach theirs through the new list, and nothing of
// before is used or closed again.
TEST_F(DdcMonitorTest, ANewDetectionReachesEveryMonitorAfreshAndNeverAHandleOfBefore) {
  const auto dell = MonitorOn("card1-DP-1");
  const auto lg = MonitorOn("card1-HDMI-A-1");
  ASSERT_EQ(dell->WriteBrightness(20), kDdcOk);
  ASSERT_EQ(lg->WriteBrightness(30), kDdcOk);

  // The LG is unplugged and another monitor plugged into the Dell's second port.
  Lg().connected = false;
  sysfs.AddConnector("card1-DP-2-1", true, MakeEdid("AUS", 0x27A1), 7);
  // Adding to the list may move its elements, so the displays are reached through Dell() and Lg()
  // again after this.
  api.displays.push_back({.i2cBus = 7, .edid = MakeEdid("AUS", 0x27A1), .brightness = 45});
  // This alone probes nothing; the asus read below is the first call that needs the list and sets
  // off the one redetection.
  library->ForgetDisplays();
  const auto dellAgain = MonitorOn("card1-DP-1");
  const auto asus = MonitorOn("card1-DP-2-1");
  DdcFeatureValue value;
  ASSERT_EQ(asus->ReadBrightness(value), kDdcOk) << "a monitor plugged in since is listed";
  EXPECT_EQ(value.current, 45);
  EXPECT_EQ(api.redetections, 1);
  EXPECT_EQ(dellAgain->WriteBrightness(21), kDdcOk);
  // The old and the new screen of the Dell share one open display, so 21 and then 22 both arrive
  // and only one more open is counted.
  EXPECT_EQ(dell->WriteBrightness(22), kDdcOk) << "the screen of before until it goes";
  EXPECT_EQ(Dell().brightness, 22);
  EXPECT_EQ(Dell().opens, 2) << "opened once for both screens after the detection";
  EXPECT_EQ(lg->WriteBrightness(31), DDCRC_INVALID_DISPLAY) << "an unplugged monitor is on no list";
  EXPECT_EQ(Lg().brightness, 30);

  library->ForgetDisplays();
  api.redetectStatus = DDCRC_INTERNAL_ERROR;
  // The temporary monitor is gone at the end of the statement, so the retry is made by a screen
  // that was built before the failure.
  EXPECT_EQ(MonitorOn("card1-DP-1")->ReadBrightness(value), DDCRC_INTERNAL_ERROR)
      << "a failed detection is told";
  api.redetectStatus = kDdcOk;
  EXPECT_EQ(dell->WriteBrightness(24), kDdcOk) << "and tried again at the next call";
  // One after the first ForgetDisplays, the one that failed after the second, and the retry.
  EXPECT_EQ(api.redetections, 3);

  EXPECT_EQ(api.staleUses, 0);
  // Since the last detection only `dell` has made a successful call. The asus and `dellAgain`
  // still exist but have not opened anything anew.
  EXPECT_EQ(api.OpenDisplays(), 1);
  // Opened at the start, after the first new detection, and after the retry.
  EXPECT_EQ(Dell().opens, 3);
}

TEST_F(DdcMonitorTest, AnOpenDisplayIsClosedWithItsMonitor) {
  {
    const auto dell = MonitorOn("card1-DP-1");
    ASSERT_EQ(dell->WriteBrightness(10), kDdcOk);
    EXPECT_EQ(api.OpenDisplays(), 1);
  }
  // The library still lives in the fixture here, so it is the monitor's end that closes the
  // display and not the library's.
  EXPECT_EQ(api.OpenDisplays(), 0);
}

}  // namespace
}  // namespace dimwell::linux_platform
