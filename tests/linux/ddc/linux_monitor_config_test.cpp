/*
 * Checks how LinuxMonitorConfig turns DRM connectors in a fake sysfs tree and a fake ddcutil API
 * into the monitor calls the rest of the program makes. The usual path is DesktopMonitors to a
 * monitor handle, ListPhysicalMonitors to a physical id, and then brightness or capabilities calls
 * with that id, each judged by its return value and LastError. The fakes count detections, opens
 * and bus probes, so the tests also pin down what must not happen, such as opening a display too
 * early or asking the laptop panel. Tests on the shared fixture change its connectors or displays
 * before the step that reads them. Those needing a fresh state per case, or control over the
 * backend's lifetime, build their own fakes.
 */
#include "platform/linux/ddc/linux_monitor_config.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "linux/ddc/fake_ddc_api.h"
#include "linux/support/fake_sysfs.h"

namespace dimwell::linux_platform {
namespace {

using testing::FakeDdcApi;
using testing::FakeDdcDisplay;
using testing::FakeSysfs;
using testing::MakeEdid;

constexpr int kPanelBus = 3;
constexpr int kDellBus = 5;
constexpr int kLgBus = 6;
constexpr uint16_t kDellProduct = 0x41A8;
constexpr uint16_t kLgProduct = 0x5B7F;
// ddcutil's status codes are negative, while LastError is unsigned and holds the negated value. A
// status of -3007, for example, is reported as 3007.
constexpr uint32_t kInvalidDisplay = -DDCRC_INVALID_DISPLAY;
constexpr uint32_t kBadArgument = -DDCRC_ARG;
// The tail that a device id must end with, after the PNP part and the connector name. It is kept
// apart so that the table of expected ids stays readable.
constexpr std::string_view kInterfaceClass = "#{e6f07b5f-ee97-4a90-b076-33f57bf4eaa7}";

// A laptop with its panel and two monitors, one port left empty; ddcutil lists the panel (which
// gave it no DDC/CI answer) and both monitors.
class LinuxMonitorConfigTest : public ::testing::Test {
 protected:
  // This body runs after the member `config` has been constructed, so the connectors appear only
  // once the backend exists. The tests therefore rely on the backend reading sysfs when it is
  // asked for monitors, not when it is built.
  LinuxMonitorConfigTest() {
    sysfs.AddConnector("card1-eDP-1", true, MakeEdid("BOE", 0x0A1B), kPanelBus);
    sysfs.AddConnector("card1-DP-1", true, MakeEdid("DEL", kDellProduct), kDellBus);
    sysfs.AddConnector("card1-DP-2", false, {});
    sysfs.AddConnector("card1-HDMI-A-1", true, MakeEdid("GSM", kLgProduct), kLgBus);
    // The order matters: Dell() and Lg() index into this list, and the panel test uses entry 0.
    // The LG's values need more than one byte, so a reply cut to its low byte or with its bytes
    // swapped shows up: 0x0123 would become 0x23 or 0x2301.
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

  // These look up by position at each call, so they hold only while the list keeps its three
  // entries in order. Once an entry is erased, the indexes after it shift.
  FakeDdcDisplay& Dell() { return api.displays[1]; }
  FakeDdcDisplay& Lg() { return api.displays[2]; }

  // The physical monitor id of the screen on `connector`, found as monitor discovery finds it.
  platform::PhysicalMonitorHandle PhysicalOn(std::string_view connector) {
    // Stops at the first match, so screens listed after `connector` are given no physical id by
    // this call. With the fixture's screens, asking for card1-DP-1 lists that one alone, as it
    // comes first.
    for (platform::MonitorHandle monitor : config.DesktopMonitors()) {
      std::string name;
      EXPECT_TRUE(config.OutputDeviceName(monitor, name));
      if (name != connector) continue;
      std::vector<platform::PhysicalMonitor> physical;
      EXPECT_TRUE(config.ListPhysicalMonitors(monitor, 1, physical));
      return physical.at(0).handle;
    }
    // Zero is returned only after the test has been marked as failed; the caller still runs on
    // with it.
    ADD_FAILURE() << "no desktop monitor on " << connector;
    return 0;
  }

  // Declaration order is part of the setup. `config` uses the three members above it, so it must
  // be built after them and destroyed before them: it closes its open displays through `api` when
  // it goes.
  FakeSysfs sysfs;
  FakeDdcApi api;
  std::vector<std::string> logged;
  LinuxMonitorConfig config{api, sysfs.Root(),
                            [this](std::string_view line) { logged.emplace_back(line); }};
};

TEST_F(LinuxMonitorConfigTest, EveryConnectedScreenIsADesktopMonitorNamedAsOnWindows) {
  struct Expected {
    std::string connector, deviceId, description;
  };
  // The rows are in the order the backend must list the screens, by connector name with capitals
  // first, not in the order the fixture added them. Each id joins the maker's three letters with
  // the product code as four hex digits, so 0x0A1B keeps its leading zero and gives BOE0A1B. Only
  // the Dell has a model name from ddcutil; the other two get the generic description.
  const Expected expected[] = {
      {"card1-DP-1", "\\\\?\\DISPLAY#DEL41A8#card1-DP-1", "DELL U2415"},
      {"card1-HDMI-A-1", "\\\\?\\DISPLAY#GSM5B7F#card1-HDMI-A-1", "Generic PnP Monitor"},
      {"card1-eDP-1", "\\\\?\\DISPLAY#BOE0A1B#card1-eDP-1", "Generic PnP Monitor"},
  };
  const std::vector<platform::MonitorHandle> monitors = config.DesktopMonitors();
  ASSERT_EQ(monitors.size(), std::size(expected));
  // Callers may keep a handle across listings, so the same screens must give the same handles in
  // the same order.
  EXPECT_EQ(config.DesktopMonitors(), monitors) << "handles change between listings";

  std::vector<platform::PhysicalMonitorHandle> ids;
  for (size_t i = 0; i < monitors.size(); ++i) {
    SCOPED_TRACE(expected[i].connector);
    uint32_t count = 0;
    ASSERT_TRUE(config.CountPhysicalMonitors(monitors[i], count));
    EXPECT_EQ(count, 1u);
    std::vector<platform::PhysicalMonitor> physical;
    ASSERT_TRUE(config.ListPhysicalMonitors(monitors[i], count, physical));
    ASSERT_EQ(physical.size(), 1u);
    EXPECT_EQ(physical[0].description, expected[i].description);
    ids.push_back(physical[0].handle);

    std::string output;
    ASSERT_TRUE(config.OutputDeviceName(monitors[i], output));
    EXPECT_EQ(output, expected[i].connector);
    platform::DisplayDevice device;
    ASSERT_TRUE(config.OutputDisplayDevice(output, 0, device));
    EXPECT_EQ(device.deviceId, expected[i].deviceId + std::string(kInterfaceClass));
    EXPECT_TRUE(device.active);
    EXPECT_FALSE(device.mirroring);
    // Each output carries exactly one display device, so index 1 must fail. A caller counting
    // upwards from 0 finds its end this way.
    EXPECT_FALSE(config.OutputDisplayDevice(output, 1, device));
  }
  // The backend tells screens apart by id alone in the DDC/CI calls, so two equal ids would send a
  // brightness to the wrong monitor.
  EXPECT_NE(ids[0], ids[1]);
  EXPECT_NE(ids[1], ids[2]);
  EXPECT_NE(ids[0], ids[2]);
  // Listing a monitor again hands out the same id.
  EXPECT_EQ(PhysicalOn("card1-DP-1"), ids[0]);
  // Detection ran once, and no display was opened before a DDC/CI call needed it.
  EXPECT_EQ(api.detections, 1);
  EXPECT_EQ(api.OpenDisplays(), 0);
  EXPECT_TRUE(logged.empty());
}

TEST_F(LinuxMonitorConfigTest, ScreensWithoutAUsableEdidAreLeftOut) {
  sysfs.AddConnector("card1-DP-3", true, {});                               // no EDID yet
  // This one has the full 128 bytes of a base block, so it can only be refused for its content,
  // not for its length.
  sysfs.AddConnector("card1-DP-4", true, std::vector<uint8_t>(128, 0x55));  // no EDID header
  std::vector<std::string> names;
  for (platform::MonitorHandle monitor : config.DesktopMonitors()) {
    std::string name;
    ASSERT_TRUE(config.OutputDeviceName(monitor, name));
    names.push_back(name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"card1-DP-1", "card1-HDMI-A-1", "card1-eDP-1"}));
  // Each is told once, however often the screens are listed; an empty port is no screen left out.
  config.DesktopMonitors();
  EXPECT_EQ(logged, (std::vector<std::string>{
                        "Screen on card1-DP-3 left out: the screen gives no EDID",
                        "Screen on card1-DP-4 left out: its 128 bytes of EDID are no EDID 1.x "
                        "base block"}));
}

TEST_F(LinuxMonitorConfigTest, AHandleFromAnEarlierListingKeepsItsScreenAndAGoneOneFails) {
  const std::vector<platform::MonitorHandle> before = config.DesktopMonitors();
  // Removing the connector's directory stands for the port disappearing. card1-DP-1 is first in
  // the listing, so the two screens left move up one place, and a handle that was merely a
  // position would now name the wrong screen.
  std::filesystem::remove_all(sysfs.Root() / "class/drm/card1-DP-1");
  const std::vector<platform::MonitorHandle> after = config.DesktopMonitors();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0], before[1]);
  EXPECT_EQ(after[1], before[2]);

  uint32_t count = 0;
  EXPECT_FALSE(config.CountPhysicalMonitors(before[0], count));
  EXPECT_EQ(config.LastError(), kInvalidDisplay);
  std::string name;
  // The old handle must not fall back to another screen, and the lookup by connector name below
  // must fail too, although the name was valid a moment ago.
  EXPECT_FALSE(config.OutputDeviceName(before[0], name));
  platform::DisplayDevice device;
  EXPECT_FALSE(config.OutputDisplayDevice("card1-DP-1", 0, device));
}

TEST_F(LinuxMonitorConfigTest, TheLaptopPanelIsNeverAskedOverDdc) {
  const platform::PhysicalMonitorHandle panel = PhysicalOn("card1-eDP-1");
  uint32_t minimum = 0, current = 0, maximum = 0;
  EXPECT_FALSE(config.ReadBrightness(panel, minimum, current, maximum));
  EXPECT_EQ(config.LastError(), kInvalidDisplay);
  EXPECT_FALSE(config.WriteBrightness(panel, 50));
  EXPECT_EQ(config.LastError(), kInvalidDisplay);
  // ddcutil does list the panel, so the refusal has to come from the backend itself, before
  // anything is opened. The empty probe list shows that it does not examine the panel's bus for a
  // reason either.
  EXPECT_EQ(api.displays[0].opens, 0);
  EXPECT_TRUE(api.probedBuses.empty());
}

TEST_F(LinuxMonitorConfigTest, APanelAloneCostsNoDetection) {
  std::filesystem::remove_all(sysfs.Root() / "class/drm/card1-DP-1");
  std::filesystem::remove_all(sysfs.Root() / "class/drm/card1-HDMI-A-1");
  // Listing gives the panel its id and description without ddcutil. With an external monitor
  // present the same call does run detection, which is where that monitor's model name comes from.
  PhysicalOn("card1-eDP-1");
  EXPECT_EQ(api.detections, 0);
}

TEST_F(LinuxMonitorConfigTest, BrightnessIsFeature0x10WithMinimumZero) {
  const platform::PhysicalMonitorHandle dell = PhysicalOn("card1-DP-1");
  const platform::PhysicalMonitorHandle lg = PhysicalOn("card1-HDMI-A-1");
  // The minimum starts at 9 so that the zero expected below must have been written by the call.
  uint32_t minimum = 9, current = 0, maximum = 0;
  ASSERT_TRUE(config.ReadBrightness(lg, minimum, current, maximum));
  EXPECT_EQ(minimum, 0u);
  EXPECT_EQ(current, 0x0123u);
  EXPECT_EQ(maximum, 0x0400u);

  ASSERT_TRUE(config.WriteBrightness(dell, 35));
  EXPECT_EQ(Dell().brightness, 35);
  ASSERT_TRUE(config.ReadBrightness(dell, minimum, current, maximum));
  EXPECT_EQ(current, 35u);
  EXPECT_EQ(maximum, 100u);
  EXPECT_EQ(Lg().brightness, 0x0123) << "the write went to the wrong monitor";
  // A successful call clears the last error, so a stale code is not taken for a new failure.
  EXPECT_EQ(config.LastError(), 0u);

  // Each display was opened once, at its first call, and stays open.
  EXPECT_EQ(Dell().opens, 1);
  EXPECT_EQ(Lg().opens, 1);
  EXPECT_EQ(api.OpenDisplays(), 2);
  EXPECT_EQ(api.detections, 1);
}

TEST_F(LinuxMonitorConfigTest, AValueBeyondSixteenBitsIsRefusedUnsent) {
  const platform::PhysicalMonitorHandle dell = PhysicalOn("card1-DP-1");
  // Cut to 16 bits, 0x10000 would be 0 and turn the brightness right down, so the value has to be
  // refused before it is sent.
  EXPECT_FALSE(config.WriteBrightness(dell, 0x10000));
  EXPECT_EQ(config.LastError(), kBadArgument);
  EXPECT_EQ(Dell().brightness, 70);
  // The largest 16-bit value goes through although this monitor's maximum is 100: the backend
  // checks what fits the protocol and leaves the monitor's own range to the caller.
  ASSERT_TRUE(config.WriteBrightness(dell, 0xFFFF));
  EXPECT_EQ(Dell().brightness, 0xFFFF);
}

TEST_F(LinuxMonitorConfigTest, CapabilitiesComeWithTheirLengthAndTerminatingZero) {
  const platform::PhysicalMonitorHandle dell = PhysicalOn("card1-DP-1");
  const std::string& capabilities = Dell().capabilities;
  uint32_t length = 0;
  ASSERT_TRUE(config.CapabilitiesLength(dell, length));
  // The string has 37 characters, so the length is 38 with its terminating zero. The calls below
  // then ask for 38, 41 and 37 bytes.
  EXPECT_EQ(length, capabilities.size() + 1);

  std::string buffer;
  ASSERT_TRUE(config.ReadCapabilities(dell, buffer, length));
  EXPECT_EQ(buffer, capabilities + '\0');
  // A larger buffer is zero-filled past the string.
  ASSERT_TRUE(config.ReadCapabilities(dell, buffer, length + 3));
  // 41 bytes hold the 37 characters and four zeros, the terminator being one of them. Comparing as
  // std::string counts the zeros, which a C string comparison would miss.
  EXPECT_EQ(buffer, capabilities + std::string(4, '\0'));
  // One without room for the zero is refused.
  buffer = "untouched";
  EXPECT_FALSE(config.ReadCapabilities(dell, buffer, length - 1));
  EXPECT_EQ(config.LastError(), kBadArgument);
  // A refused call leaves the caller's buffer as it was, with no partial string in it.
  EXPECT_EQ(buffer, "untouched");
}

TEST_F(LinuxMonitorConfigTest, AMonitorWithoutCapabilitiesReportsLengthZero) {
  const platform::PhysicalMonitorHandle lg = PhysicalOn("card1-HDMI-A-1");
  // Starts at 99 so that the zero must come from the call. Having no capabilities is a success
  // with length 0, not a failure and not the length 1 that an empty string with its terminator
  // would give.
  uint32_t length = 99;
  ASSERT_TRUE(config.CapabilitiesLength(lg, length));
  EXPECT_EQ(length, 0u);
}

TEST_F(LinuxMonitorConfigTest, AnIdNeverHandedOutFailsWithoutTouchingABus) {
  const platform::PhysicalMonitorHandle dell = PhysicalOn("card1-DP-1");
  // Zero and a number well past the only id given out so far; both must be refused by each of the
  // four DDC/CI calls.
  for (const platform::PhysicalMonitorHandle stale : {0u, dell + 10}) {
    SCOPED_TRACE(stale);
    uint32_t minimum = 0, current = 0, maximum = 0, length = 0;
    std::string buffer;
    EXPECT_FALSE(config.ReadBrightness(stale, minimum, current, maximum));
    EXPECT_EQ(config.LastError(), kInvalidDisplay);
    EXPECT_FALSE(config.WriteBrightness(stale, 10));
    EXPECT_EQ(config.LastError(), kInvalidDisplay);
    EXPECT_FALSE(config.CapabilitiesLength(stale, length));
    EXPECT_EQ(config.LastError(), kInvalidDisplay);
    EXPECT_FALSE(config.ReadCapabilities(stale, buffer, 10));
    EXPECT_EQ(config.LastError(), kInvalidDisplay);
  }
  EXPECT_EQ(api.OpenDisplays(), 0);
}

TEST_F(LinuxMonitorConfigTest, AFailedCallLeavesItsStatusAsLastError) {
  struct Case {
    const char* name;
    DdcStatus status;
    uint32_t lastError;
    // An errno failure closes the display, so the write and the read after it each open it again.
    int opens;
  };
  // Take the I/O error row: the first read opens the display, the failing read closes it, the
  // write opens it again and closes it on failure, and the last read opens it a third time.
  // ddcutil's own errors leave the handle usable, so those rows stay at one open.
  const Case cases[] = {
      {"too many retries", DDCRC_RETRIES, 3007, 1},
      {"null response", DDCRC_NULL_RESPONSE, 3002, 1},
      {"I/O error", -EIO, EIO, 3},
      {"device gone", -ENXIO, ENXIO, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own machine and backend, so the open count starts from zero and no error
    // state carries over from the case before.
    FakeSysfs machine;
    machine.AddConnector("card1-DP-1", true, MakeEdid("DEL", kDellProduct), kDellBus);
    FakeDdcApi ddc;
    ddc.displays = {{.i2cBus = kDellBus, .brightness = 40}};
    LinuxMonitorConfig monitors(ddc, machine.Root(), [](std::string_view) {});
    const std::vector<platform::MonitorHandle> desktop = monitors.DesktopMonitors();
    std::vector<platform::PhysicalMonitor> physical;
    ASSERT_TRUE(monitors.ListPhysicalMonitors(desktop.at(0), 1, physical));
    const platform::PhysicalMonitorHandle id = physical.at(0).handle;

    uint32_t minimum = 0, current = 0, maximum = 0;
    ASSERT_TRUE(monitors.ReadBrightness(id, minimum, current, maximum));
    // From here both reading and writing a feature fail with this status, until it is set back
    // below.
    ddc.displays[0].featureStatus = c.status;
    EXPECT_FALSE(monitors.ReadBrightness(id, minimum, current, maximum));
    EXPECT_EQ(monitors.LastError(), c.lastError);
    EXPECT_FALSE(monitors.WriteBrightness(id, 50));
    EXPECT_EQ(monitors.LastError(), c.lastError);

    ddc.displays[0].featureStatus = kDdcOk;
    ASSERT_TRUE(monitors.ReadBrightness(id, minimum, current, maximum));
    EXPECT_EQ(monitors.LastError(), 0u);
    // Still 40 and not 50: the failed write did not reach the monitor.
    EXPECT_EQ(current, 40u);
    EXPECT_EQ(ddc.displays[0].opens, c.opens);
  }
}

TEST_F(LinuxMonitorConfigTest, AnUnusableBusIsToldOnceWithItsCureAndSparesTheOtherMonitors) {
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
    // In the first case ddcutil knows the display and the error comes from opening it. In the
    // other two it does not list the display, and the backend has to find the reason by probing
    // the bus, which answers with the status set below.
    if (c.listed) ddc.displays.push_back({.i2cBus = kDellBus, .openStatus = c.busStatus});
    ddc.busAccess[kDellBus] = c.busStatus;
    std::vector<std::string> lines;
    LinuxMonitorConfig monitors(ddc, machine.Root(),
                                [&](std::string_view line) { lines.emplace_back(line); });
    std::vector<platform::PhysicalMonitorHandle> ids;
    for (platform::MonitorHandle monitor : monitors.DesktopMonitors()) {
      std::vector<platform::PhysicalMonitor> physical;
      ASSERT_TRUE(monitors.ListPhysicalMonitors(monitor, 1, physical));
      ids.push_back(physical.at(0).handle);
    }
    ASSERT_EQ(ids.size(), 2u);
    // The ids follow the connector order, DP-1 before HDMI-A-1, although the fake lists the LG
    // first.
    const platform::PhysicalMonitorHandle dell = ids[0];
    const platform::PhysicalMonitorHandle lg = ids[1];
    const auto errorCode = static_cast<uint32_t>(-c.busStatus);

    uint32_t minimum = 0, current = 0, maximum = 0, length = 0;
    EXPECT_FALSE(monitors.ReadBrightness(dell, minimum, current, maximum));
    EXPECT_EQ(monitors.LastError(), errorCode);
    EXPECT_FALSE(monitors.WriteBrightness(dell, 30));
    EXPECT_EQ(monitors.LastError(), errorCode);
    EXPECT_FALSE(monitors.CapabilitiesLength(dell, length));
    // Three calls have failed by now, yet only one line is logged: the caller gets the error code
    // each time, the log gets the advice once.
    EXPECT_EQ(lines, std::vector<std::string>{c.line});

    ASSERT_TRUE(monitors.ReadBrightness(lg, minimum, current, maximum));
    EXPECT_EQ(current, 20u);
    EXPECT_EQ(lines.size(), 1u);
  }
}

TEST_F(LinuxMonitorConfigTest, WhatLibddcutilPrintsGoesToTheLogALineEachAfterItsCall) {
  // Its start-up lines arrive with the first call that needs detection.
  api.output =
      "Unable to open directory /sys/class/drm: No such file or directory\n"
      "No video cards found in /sys/class/drm. Disabling experimental detection of display "
      "hotplug events.\n";
  // Looking up the Dell needs its model name, so this is the call that runs detection and brings
  // out the text set above.
  const platform::PhysicalMonitorHandle dell = PhysicalOn("card1-DP-1");
  EXPECT_EQ(logged, (std::vector<std::string>{
                        "libddcutil: Unable to open directory /sys/class/drm: No such file or "
                        "directory",
                        "libddcutil: No video cards found in /sys/class/drm. Disabling "
                        "experimental detection of display hotplug events."}));
  logged.clear();
  Dell().featureStatus = DDCRC_RETRIES;
  api.output = "  Maximum retries exceeded \r\n\n";  // blank lines and trailing blanks go
  uint32_t minimum = 0, current = 0, maximum = 0;
  EXPECT_FALSE(config.ReadBrightness(dell, minimum, current, maximum));
  // The two leading blanks are kept after the prefix, which makes three spaces here. The blank and
  // the carriage return at the end are dropped, and the empty second line gives no log entry.
  EXPECT_EQ(logged, std::vector<std::string>{"libddcutil:   Maximum retries exceeded"});
  // The text is taken out once it is logged, so the next call does not log it again.
  EXPECT_TRUE(api.output.empty());
}

TEST_F(LinuxMonitorConfigTest, AMonitorSilentAtDetectionIsToldOnceAndNeverAsked) {
  // libddcutil lists a monitor with DDC/CI switched off, and its calls would fail with ENXIO.
  Dell().answersDdc = false;
  const platform::PhysicalMonitorHandle dell = PhysicalOn("card1-DP-1");
  uint32_t minimum = 0, current = 0, maximum = 0, length = 0;
  EXPECT_FALSE(config.ReadBrightness(dell, minimum, current, maximum));
  EXPECT_EQ(config.LastError(), kInvalidDisplay);
  EXPECT_FALSE(config.ReadBrightness(dell, minimum, current, maximum));
  EXPECT_FALSE(config.CapabilitiesLength(dell, length));
  EXPECT_EQ(logged, std::vector<std::string>{
                        "No DDC/CI answer on /dev/i2c-5 from the monitor on card1-DP-1: DDC/CI may "
                        "be switched off in the monitor's own menu"});
  EXPECT_EQ(Dell().opens, 0);
  // Not even one call is made, so the error above is the backend's own answer and not a status
  // passed on from the display.
  EXPECT_EQ(Dell().calls, 0);
  // The other monitor is read as ever.
  EXPECT_TRUE(config.ReadBrightness(PhysicalOn("card1-HDMI-A-1"), minimum, current, maximum));
}

TEST_F(LinuxMonitorConfigTest, ASlowMonitorGetsLongerWaitsFromItsNextCallOnAndAloneSo) {
  // The Dell's replies come after 1.5 times the protocol's wait: libddcutil reads only nulls.
  Dell().neededMultiplier = 1.5;
  const platform::PhysicalMonitorHandle dell = PhysicalOn("card1-DP-1");
  const platform::PhysicalMonitorHandle lg = PhysicalOn("card1-HDMI-A-1");
  uint32_t minimum = 0, current = 0, maximum = 0;
  // The call that meets the late replies still fails; it is not repeated within itself. It only
  // raises the multiplier from 1 to 2 for the next call, and 2 is enough for the 1.5 this monitor
  // needs.
  EXPECT_FALSE(config.ReadBrightness(dell, minimum, current, maximum));
  EXPECT_EQ(config.LastError(), static_cast<uint32_t>(-DDCRC_ALL_RESPONSES_NULL));
  EXPECT_EQ(logged, std::vector<std::string>{
                        "The monitor on card1-DP-1 answers later than DDC/CI's timing: libddcutil "
                        "waits 2 times as long for it from now on"});
  // Discovery's second read, at once, gets the answer.
  ASSERT_TRUE(config.ReadBrightness(dell, minimum, current, maximum));
  EXPECT_EQ(current, 70u);
  EXPECT_EQ(Dell().lastMultiplier, 2.0);
  // The other monitor keeps the protocol's timing, and the Dell its own.
  ASSERT_TRUE(config.ReadBrightness(lg, minimum, current, maximum));
  EXPECT_EQ(Lg().lastMultiplier, 1.0);
  // Reading the LG in between must not have reset the Dell's multiplier, so each one belongs to
  // its display and is applied again at each call.
  ASSERT_TRUE(config.ReadBrightness(dell, minimum, current, maximum));
  EXPECT_EQ(Dell().lastMultiplier, 2.0);
  EXPECT_EQ(logged.size(), 1u);

  // One that never answers in time stops growing at eight times.
  Lg().neededMultiplier = 100;
  // The six reads run at multipliers 1, 2, 4, 8, 8 and 8. The first three failures double it and
  // the later ones change nothing.
  for (int i = 0; i < 6; ++i)
    EXPECT_FALSE(config.ReadBrightness(lg, minimum, current, maximum));
  EXPECT_EQ(Lg().lastMultiplier, 8.0);
  // One line from the Dell and three from the LG's steps to 2, 4 and 8. At the limit nothing
  // changes, so nothing more is logged.
  EXPECT_EQ(logged.size(), 4u);
}

TEST_F(LinuxMonitorConfigTest, AMonitorDdcutilDoesNotListFailsAsNoDisplay) {
  // This shifts the LG to index 1, so Dell() and Lg() must not be used in the rest of this test.
  api.displays.erase(api.displays.begin() + 1);  // the Dell's bus opens but nothing answers
  const platform::PhysicalMonitorHandle dell = PhysicalOn("card1-DP-1");
  uint32_t minimum = 0, current = 0, maximum = 0;
  EXPECT_FALSE(config.ReadBrightness(dell, minimum, current, maximum));
  EXPECT_EQ(config.LastError(), kInvalidDisplay);
  // The backend probes the bus to see whether access is the trouble. As the bus is usable there is
  // no advice to give, hence the empty log and the plain error for a display that is not there.
  EXPECT_EQ(api.probedBuses, std::vector<int>{kDellBus});
  EXPECT_TRUE(logged.empty());
}

TEST_F(LinuxMonitorConfigTest, AFailedDetectionIsToldAndTriedAgain) {
  api.detectStatus = DDCRC_INTERNAL_ERROR;
  // Detection already fails here, and the screen is still listed with an id: the connectors come
  // from sysfs and do not depend on ddcutil.
  const platform::PhysicalMonitorHandle dell = PhysicalOn("card1-DP-1");
  uint32_t minimum = 0, current = 0, maximum = 0;
  EXPECT_FALSE(config.ReadBrightness(dell, minimum, current, maximum));
  EXPECT_EQ(config.LastError(), uint32_t(-DDCRC_INTERNAL_ERROR));
  api.detectStatus = kDdcOk;
  // The failure was not remembered as an empty list of displays. The same id works as soon as
  // detection succeeds, with no new listing in between.
  ASSERT_TRUE(config.ReadBrightness(dell, minimum, current, maximum));
  EXPECT_EQ(current, 70u);
}

TEST_F(LinuxMonitorConfigTest, AMonitorOffTheConnectorsBusIsFoundByItsEdid) {
  Lg().i2cBus.reset();  // reached over USB
  const platform::PhysicalMonitorHandle lg = PhysicalOn("card1-HDMI-A-1");
  uint32_t minimum = 0, current = 0, maximum = 0;
  // With no bus number to compare with the connector's, the match has to come from the EDID, which
  // is the same in sysfs and in ddcutil's list.
  ASSERT_TRUE(config.ReadBrightness(lg, minimum, current, maximum));
  EXPECT_EQ(current, 0x0123u);
  EXPECT_EQ(Lg().opens, 1);
}

TEST(LinuxMonitorConfigLifetimeTest, OpenDisplaysAreClosedWithTheBackend) {
  FakeSysfs machine;
  machine.AddConnector("card1-DP-1", true, MakeEdid("DEL", kDellProduct), kDellBus);
  FakeDdcApi ddc;
  ddc.displays = {{.i2cBus = kDellBus}};
  {
    // The inner block ends the backend's life before the fake's, so the count can still be read
    // after the destructor has run.
    LinuxMonitorConfig monitors(ddc, machine.Root(), [](std::string_view) {});
    std::vector<platform::PhysicalMonitor> physical;
    ASSERT_TRUE(monitors.ListPhysicalMonitors(monitors.DesktopMonitors().at(0), 1, physical));
    // The write is what opens the display; listing alone would leave nothing to close and prove
    // nothing.
    ASSERT_TRUE(monitors.WriteBrightness(physical.at(0).handle, 10));
    EXPECT_EQ(ddc.OpenDisplays(), 1);
  }
  EXPECT_EQ(ddc.OpenDisplays(), 0);
}

}  // namespace
}  // namespace dimwell::linux_platform
