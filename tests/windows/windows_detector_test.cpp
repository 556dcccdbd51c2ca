// The Windows detector: which record gets which screen, and the start-up steps it runs them in.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "devices/device_record.h"
#include "platform/sim/sim_builders.h"
#include "support/running_program.h"
#include "support/sim_fixture.h"
#include "windows/windows_detector.h"

namespace dimwell::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A panel #1 on the desktop, a screen WMI only names (#2, on no desktop and in no brightness
// class) and a monitor #3 over DDC/CI at 30.
sim::SimMachine PanelNamedScreenAndMonitor() {
  sim::SimMachine machine = Machine({{40, std::nullopt}}, {{0, 30, 100}});
  sim::SimPanel named = sim::WmiScreen({.model = "TVS0001",
                                        .instance = "4&77&0&UID9",
                                        .manufacturer = "TVS",
                                        .productCode = "0001"});
  named.brightnessClass = false;
  named.methodsClass = false;
  machine.panels.push_back(named);
  return machine;
}

struct Detection : SimFixture {
  explicit Detection(sim::SimMachine machine) : SimFixture(std::move(machine)) {}

  // Runs the detector with a step runner that notes each step and, as the program's error policy
  // does, lets a failed step end alone.
  ScreensByKey Detect(bool identifyModels = false) {
    WindowsDetector detector(sim.wmi, sim.monitors, sim.crypto, sim.locale);
    return detector.Detect(ctx, identifyModels,
                           [this](std::string_view name, const std::function<void()>& step) {
                             steps.emplace_back(name);
                             try {
                               step();
                             } catch (const std::exception& error) {
                               failures.push_back(std::string(name) + ": " + error.what());
                             }
                           });
  }

  std::string Key(int number) {
    for (const Variant& key : state.Devices().Keys()) {
      if (DeviceRecord(state.Devices()[key]).Number() == number) return key.ToString();
    }
    ADD_FAILURE() << "no device #" << number;
    return {};
  }

  std::vector<std::string> steps;
  std::vector<std::string> failures;
};

TEST(WindowsDetectorTest, APanelGetsItsWmiScreenAMonitorItsDdcScreenANamedScreenNone) {
  Detection f(PanelNamedScreenAndMonitor());
  ScreensByKey screens = f.Detect();

  EXPECT_THAT(f.steps, ElementsAre("GetDevices", "GetExternalMonitors"));
  EXPECT_TRUE(f.failures.empty());
  ASSERT_EQ(f.state.Devices().Count(), 3);
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_FALSE(screens.contains(f.Key(2)));
  ASSERT_TRUE(screens.contains(f.Key(1)));
  ASSERT_TRUE(screens.contains(f.Key(3)));
  Screen& panel = *screens.at(f.Key(1));
  Screen& monitor = *screens.at(f.Key(3));
  EXPECT_EQ(panel.Kind(), ScreenKind::BuiltInPanel);
  EXPECT_EQ(monitor.Kind(), ScreenKind::ExternalMonitor);
  // The records tell the same kinds.
  EXPECT_EQ(DeviceRecord(f.Device(f.Key(1))).Kind(), ScreenKind::BuiltInPanel);
  EXPECT_EQ(DeviceRecord(f.Device(f.Key(3))).Kind(), ScreenKind::ExternalMonitor);

  // Each screen reaches its own device.
  EXPECT_TRUE(panel.Write(70));
  ASSERT_EQ(f.sim.wmi.SetCalls().size(), 1u);
  EXPECT_EQ(f.sim.wmi.SetCalls()[0].instanceName, f.sim.machine.panels[0].instanceName);
  EXPECT_TRUE(monitor.Write(60));
  ASSERT_EQ(f.sim.monitors.SetCalls().size(), 1u);
  EXPECT_EQ(f.sim.monitors.SetCalls()[0].handle, f.Device(f.Key(3))["monid"].Val().ToUInt32());
  EXPECT_TRUE(f.log.Entries().empty());
}

TEST(WindowsDetectorTest, AFailedStepLeavesTheOtherToRunAndItsScreensStand) {
  Detection f(PanelNamedScreenAndMonitor());
  f.sim.machine.connectFailure = "Class not registered";
  ScreensByKey screens = f.Detect();

  EXPECT_THAT(f.steps, ElementsAre("GetDevices", "GetExternalMonitors"));
  ASSERT_EQ(f.failures.size(), 1u);
  EXPECT_THAT(f.failures[0], HasSubstr("GetDevices: Class not registered"));
  // Without WMI the panel is one more desktop monitor (#1), which answers DDC/CI here; the
  // monitor (#2) is dimmed all the same.
  ASSERT_EQ(f.state.Devices().Count(), 2);
  ASSERT_EQ(screens.size(), 2u);
  for (const auto& [key, screen] : screens)
    EXPECT_EQ(screen->Kind(), ScreenKind::ExternalMonitor) << key;
  EXPECT_EQ(DeviceRecord(f.Device(f.Key(2))).Brightness(), 30);
  EXPECT_TRUE(screens.at(f.Key(2))->Write(60));
  ASSERT_EQ(f.sim.monitors.SetCalls().size(), 1u);
  EXPECT_EQ(f.sim.monitors.SetCalls()[0].handle, f.Device(f.Key(2))["monid"].Val().ToUInt32());
}

TEST(WindowsDetectorTest, ModelsAreReadFromTheCapabilitiesOnlyWhenAskedFor) {
  for (const bool identifyModels : {false, true}) {
    SCOPED_TRACE(identifyModels);
    sim::SimMachine machine = Machine({}, {{0, 30, 100}});
    machine.desktop[0].physical[0].capabilities = "(prot(monitor)type(LCD)model(U2415)vcp(10))";
    Detection f(std::move(machine));
    const ScreensByKey screens = f.Detect(identifyModels);
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(DeviceRecord(f.Device(f.Key(1))).Name(), identifyModels ? "U2415" : "MON1");
  }
}

}  // namespace
}  // namespace dimwell::test
