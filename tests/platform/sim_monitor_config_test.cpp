/*
 * Checks the simulated monitor configuration calls on a machine with one desktop monitor and one
 * physical monitor behind it. Tests edit the machine's records directly and the next call sees the
 * change, while the event loop is the clock that both the latency of a write and the duration of a
 * call are measured on. A failing call returns false and leaves its reason in LastError.
 */
#include "platform/sim/sim_monitor_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/sim_event_loop.h"

namespace dimwell::sim {
namespace {

constexpr uintptr_t kDesktop = 0x10001;
constexpr uint32_t kHandle = 0x21;
constexpr uint32_t kErrorTimeout = 1460;

// Google Test builds a new fixture for each test, so edits to the machine do not leak from one to
// the next. The range 10..90 differs from the usual 0..100, and the value 40 is what the tests
// expect before a write.
struct SimMonitorConfigTest : ::testing::Test {
  SimMonitorConfigTest() {
    SimDesktopMonitor desktop;
    desktop.handle = kDesktop;
    desktop.adapterDevice = "\\\\.\\DISPLAY1";
    desktop.displayDevices = {{.deviceId = "first"}, {.deviceId = "second", .mirroring = true}};
    SimPhysicalMonitor physical;
    physical.handle = kHandle;
    physical.minimum = 10;
    physical.current = 40;
    physical.maximum = 90;
    desktop.physical = {physical};
    machine.desktop = {desktop};
  }

  // Refers into the machine's own vectors, so it must be fetched again after either vector is
  // replaced or resized.
  SimPhysicalMonitor& Physical() { return machine.desktop[0].physical[0]; }
  // The current value a read reports; -1 when the read fails.
  int64_t Current() {
    uint32_t minimum = 0, current = 0, maximum = 0;
    // The wider signed type keeps -1 apart from any value a 32-bit read can report.
    return monitors.ReadBrightness(kHandle, minimum, current, maximum) ? int64_t{current} : -1;
  }

  SimMachine machine;
  SimEventLoop loop;
  // Declared last because members are initialized in order and this one takes the other two.
  SimMonitorConfig monitors{machine, loop};
};

TEST_F(SimMonitorConfigTest, SetBecomesVisibleAfterTheLatencyUnlessIgnored) {
  struct Case {
    const char* label;
    uint32_t latencyMs;
    bool ignoreSet;
    int64_t atOnce, afterLatency;
  };
  const Case cases[] = {
      {"no latency", 0, false, 70, 70},
      {"latency", 50, false, 40, 70},
      {"ignored", 50, true, 40, 40},
  };
  for (const Case& c : cases) {
    // The first case leaves the monitor at 70; without this reset the later ones would not read 40
    // at once.
    Physical().current = 40;
    Physical().latencyMs = c.latencyMs;
    Physical().ignoreSet = c.ignoreSet;
    const uint64_t sentAt = loop.TickCount64();
    ASSERT_TRUE(monitors.WriteBrightness(kHandle, 70)) << c.label;
    EXPECT_EQ(Current(), c.atOnce) << c.label;
    loop.Advance(c.latencyMs);
    EXPECT_EQ(Current(), c.afterLatency) << c.label;
    // The record tells what was sent and when, so even the ignored write appears in it.
    EXPECT_EQ(monitors.SetCalls().back().time, sentAt) << c.label;
    EXPECT_EQ(monitors.SetCalls().back().brightness, 70u) << c.label;
  }
}

TEST_F(SimMonitorConfigTest, BrightnessCallsKeepTheThreadForTheMonitorsCallTimes) {
  struct Case {
    const char* label;
    uint32_t handle;
    bool unplugged;
    uint64_t readMs, writeMs;
  };
  // An unplugged monitor keeps the bus waiting as long; a handle of no monitor fails at once.
  const Case cases[] = {
      {"plugged in", kHandle, false, 40, 50},
      {"unplugged", kHandle, true, 40, 50},
      {"unknown handle", kHandle + 1, false, 0, 0},
  };
  Physical().callMs = {.readMs = 40, .writeMs = 50};
  for (const Case& c : cases) {
    Physical().unplugged = c.unplugged;
    uint32_t minimum = 0, current = 0, maximum = 0;
    uint64_t before = loop.TickCount64();
    // The results are not looked at, since two of the three cases fail; only the time spent
    // matters here.
    monitors.ReadBrightness(c.handle, minimum, current, maximum);
    EXPECT_EQ(loop.TickCount64() - before, c.readMs) << c.label;
    before = loop.TickCount64();
    monitors.WriteBrightness(c.handle, 60);
    EXPECT_EQ(loop.TickCount64() - before, c.writeMs) << c.label;
  }
  // The enumeration and capabilities calls cost nothing.
  const uint64_t before = loop.TickCount64();
  uint32_t count = 0, length = 0;
  monitors.CountPhysicalMonitors(kDesktop, count);
  monitors.CapabilitiesLength(kHandle, length);
  EXPECT_EQ(loop.TickCount64(), before);
}

TEST_F(SimMonitorConfigTest, AValueWrittenShowsTheLatencyAfterTheWriteReturned) {
  Physical().current = 40;
  Physical().latencyMs = 30;
  Physical().callMs = {.readMs = 0, .writeMs = 50};
  ASSERT_TRUE(monitors.WriteBrightness(kHandle, 70));
  // The write returns at 50 ms and the latency of 30 starts there, so the value changes at 80.
  // This step reaches 79 and the next one 80. Counted from the start of the write, the new value
  // would already show when it returned. Reads take no time here and so do not shift the clock.
  loop.Advance(29);
  EXPECT_EQ(Current(), 40);
  loop.Advance(1);
  EXPECT_EQ(Current(), 70);
}

TEST_F(SimMonitorConfigTest, UnpluggedOrUnknownHandleFailsEveryDdcCall) {
  for (uint32_t handle : {kHandle, kHandle + 1}) {
    // The first pass unplugs the monitor and uses its real handle; the second plugs it in again
    // and asks for a handle that no monitor has.
    Physical().unplugged = handle == kHandle;
    uint32_t a = 0, b = 0, c = 0;
    std::string buffer;
    EXPECT_FALSE(monitors.ReadBrightness(handle, a, b, c));
    EXPECT_EQ(monitors.LastError(), kErrorGraphicsInvalidPhysicalMonitor);
    EXPECT_TRUE(monitors.OutputDeviceName(kDesktop, buffer));  // clears LastError
    EXPECT_FALSE(monitors.WriteBrightness(handle, 50));
    EXPECT_EQ(monitors.LastError(), kErrorGraphicsInvalidPhysicalMonitor);
    // A successful call has to come between the failing ones, or the code left by the previous
    // failure would satisfy the next check.
    EXPECT_TRUE(monitors.OutputDeviceName(kDesktop, buffer));
    EXPECT_FALSE(monitors.CapabilitiesLength(handle, a));
    EXPECT_EQ(monitors.LastError(), kErrorGraphicsInvalidPhysicalMonitor);
    EXPECT_TRUE(monitors.OutputDeviceName(kDesktop, buffer));
    EXPECT_FALSE(monitors.ReadCapabilities(handle, buffer, 10));
    EXPECT_EQ(monitors.LastError(), kErrorGraphicsInvalidPhysicalMonitor);
  }
}

TEST_F(SimMonitorConfigTest, ReadFailuresCountDownOrLast) {
  Physical().getBrightnessError = kErrorTimeout;
  // A positive count is used up by failing reads: two fail and the third reports 40.
  Physical().getBrightnessFailures = 2;
  EXPECT_EQ(Current(), -1);
  EXPECT_EQ(monitors.LastError(), kErrorTimeout);
  EXPECT_EQ(Current(), -1);
  EXPECT_EQ(Current(), 40);
  // Failed reads are counted as well: two failures and one success.
  EXPECT_EQ(monitors.BrightnessReads(kHandle), 3u);

  // Zero means no limit rather than no failures, so the reads go on failing.
  Physical().getBrightnessFailures = 0;
  EXPECT_EQ(Current(), -1);
  EXPECT_EQ(Current(), -1);
}

TEST_F(SimMonitorConfigTest, CapabilitiesLengthCountsTheTerminatingZero) {
  // Starts at a value the call would not report, to show that an empty capabilities text really
  // writes 0.
  uint32_t length = 99;
  ASSERT_TRUE(monitors.CapabilitiesLength(kHandle, length));
  EXPECT_EQ(length, 0u);

  Physical().capabilities = "(abc)";
  ASSERT_TRUE(monitors.CapabilitiesLength(kHandle, length));
  EXPECT_EQ(length, 6u);
  std::string buffer;
  ASSERT_TRUE(monitors.ReadCapabilities(kHandle, buffer, length));
  // The length is given explicitly because a plain literal would end at the zero and compare only
  // five characters.
  EXPECT_EQ(buffer, std::string("(abc)\0", 6));
  EXPECT_FALSE(monitors.ReadCapabilities(kHandle, buffer, 5));
}

TEST_F(SimMonitorConfigTest, PhysicalMonitorsAndDisplayDevicesOfADesktopMonitor) {
  uint32_t count = 0;
  ASSERT_TRUE(monitors.CountPhysicalMonitors(kDesktop, count));
  EXPECT_EQ(count, 1u);
  std::vector<platform::PhysicalMonitor> physical;
  // Asking for more monitors than the count reported fails instead of returning a shorter list.
  EXPECT_FALSE(monitors.ListPhysicalMonitors(kDesktop, 2, physical));
  ASSERT_TRUE(monitors.ListPhysicalMonitors(kDesktop, 1, physical));
  ASSERT_EQ(physical.size(), 1u);
  EXPECT_EQ(physical[0].handle, kHandle);

  std::string adapter;
  ASSERT_TRUE(monitors.OutputDeviceName(kDesktop, adapter));
  platform::DisplayDevice device;
  ASSERT_TRUE(monitors.OutputDisplayDevice(adapter, 1, device));
  EXPECT_EQ(device.deviceId, "second");
  EXPECT_TRUE(device.active);
  EXPECT_TRUE(device.mirroring);
  // Indexes start at 0, so 2 is one past the last device; the false result is how a caller learns
  // that the list has ended.
  EXPECT_FALSE(monitors.OutputDisplayDevice(adapter, 2, device));
  EXPECT_FALSE(monitors.OutputDisplayDevice("\\\\.\\DISPLAY2", 0, device));
}

}  // namespace
}  // namespace dimwell::sim
