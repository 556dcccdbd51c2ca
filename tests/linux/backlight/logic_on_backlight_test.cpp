// The program's own discovery and brightness control on a laptop whose panel is a fake sysfs
// backlight: the WMI seam is the Linux one, every other seam the simulated platform's, with the
// desktop naming the panel the way the Linux monitor side does (its DRM connector); and once with
// the Linux monitor side itself on the same sysfs tree.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "brightness/brightness_control.h"
#include "core/context.h"
#include "devices/device_record.h"
#include "devices/device_table.h"
#include "devices/discovery.h"
#include "linux/ddc/fake_ddc_api.h"
#include "linux/support/fake_sysfs.h"
#include "platform/linux/backlight/linux_wmi.h"
#include "platform/linux/ddc/linux_monitor_config.h"
#include "platform/sim/sim_builders.h"
#include "platform/sim/sim_platform.h"
#include "ui/controls.h"

namespace dimwell::linux_platform {
namespace {

using testing::FakeDdcApi;
using testing::FakeSysfs;
using testing::MakeEdid;

// Runs Discovery and BrightnessControl over a fake sysfs tree and checks both the device records
// and the raw numbers in the backlight files. BacklightLaptop builds the tree and the seams and
// runs discovery in its constructor, so a test starts with the panel already in state.Devices().
// Tests find the record by a key made from the same model and connector that Desktop gives the
// simulated display. The last test wires its own seams, because there the monitors come from
// LinuxMonitorConfig over a FakeDdcApi.
constexpr std::string_view kModel = "BOE0A1B";
constexpr std::string_view kConnector = "card1-eDP-1";
constexpr uint32_t kPanelHandle = 0x21;
constexpr uint32_t kErrorTimeout = 1460;

// Returns the whole file, any trailing newline included, so comparisons are exact to the byte. A
// file that cannot be opened reads as an empty string and shows up as a failed comparison.
std::string FileText(const std::filesystem::path& file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The desktop lists the panel as one display; DDC/CI cannot reach a built-in panel.
sim::SimMachine Desktop() {
  sim::SimMachine machine;
  // A brightness read through this handle fails with kErrorTimeout, and its current value is 0, so
  // the 50 or 70 percent the tests expect can come only from the backlight files.
  machine.desktop = {sim::Desktop({.handle = 0x10001,
                                   .displayNumber = 1,
                                   .model = kModel,
                                   .instance = kConnector,
                                   .physical = {{.handle = kPanelHandle,
                                                 .minimum = 0,
                                                 .current = 0,
                                                 .maximum = 100,
                                                 .getBrightnessError = kErrorTimeout}}})};
  return machine;
}

// Member order matters: wmi takes its root from sys, seams refers to sim and wmi, and ctx is built
// from state, log and seams, so each is declared after what it uses. The constructor body runs
// once all of them exist, and adds the connector and backlight before discovery looks for them.
struct BacklightLaptop {
  explicit BacklightLaptop(std::string_view max, int64_t brightness) {
    const auto edp = sys.AddConnector(kConnector, true, MakeEdid("BOE", 0x0A1B));
    backlight = sys.AddBacklight(edp, "intel_backlight", "raw", max, brightness);
    state.Store = std::make_unique<TAssoc>();
    Discovery discovery(ctx, modelOption.CheckedGetter());
    discovery.GetDevices();
    discovery.GetExternalMonitors();
  }

  // Hashes with the same crypto object that the seams hand to discovery; a different one could
  // give a key under which no record is stored.
  std::string PanelKey() { return GetDeviceKey(sim.crypto, sim::PnpPath(kModel, kConnector)); }

  FakeSysfs sys;
  std::filesystem::path backlight;
  sim::SimPlatform sim{Desktop()};
  LinuxWmi wmi{{.sysRoot = sys.Root()}};
  platform::Platform seams{sim.loop,   sim.registry,   sim.system, sim.locale,
                           sim.crypto, sim.shell,      wmi,        sim.monitors,
                           sim.tray,   &sim.mouseHook, sim.text,   sim.colorDialog};
  AppState state;
  ServiceLog log{sim.system};
  Context ctx{state, log, seams};
  ui::TCheckBox modelOption{"CheckBox4"};
  ui::TCheckBox syncOption{"CheckBox2"};
};

TEST(LogicOnBacklight, PanelIsFoundAsTheActiveInternalDisplay) {
  BacklightLaptop laptop("255", 128);
  ASSERT_EQ(laptop.state.Devices().Count(), 1);
  ASSERT_TRUE(laptop.state.Devices().IsSet(laptop.PanelKey()));
  const DeviceRecord panel(laptop.state.Devices()[laptop.PanelKey()]);
  EXPECT_TRUE(panel.Internal());
  EXPECT_TRUE(panel.Active());
  EXPECT_EQ(panel.Name(), "BOE 0A1B");
  EXPECT_EQ(panel.Brightness(), 50);
  EXPECT_EQ(panel.Min(), 0);
  EXPECT_EQ(panel.Max(), 100);
  // One level for each whole percent from 0 to 100, since 255 raw steps are finer than one
  // percent.
  EXPECT_EQ(panel.SupportedLevels().size(), 101u);
  // The panel's handle was not read even once: discovery took the brightness from sysfs without
  // trying DDC/CI first.
  EXPECT_EQ(laptop.sim.monitors.BrightnessReads(kPanelHandle), 0u);
  EXPECT_TRUE(laptop.log.Entries().empty());
}

TEST(LogicOnBacklight, SetAndVerifyThroughTheBrightnessFile) {
  BacklightLaptop laptop("255", 128);
  // SetBrightness takes no device key; the active monitor in the state tells it which panel to
  // dim.
  laptop.state.ActMon = laptop.PanelKey();
  BrightnessControl control(laptop.ctx, laptop.syncOption.CheckedGetter());
  EXPECT_TRUE(control.SetBrightness(30));
  // 30 percent of 255 is 76.5, rounded up to 77. The program writes the number without a newline,
  // unlike the 204 written below.
  EXPECT_EQ(FileText(laptop.backlight / "brightness"), "77");
  EXPECT_EQ(DeviceRecord(laptop.state.Devices()[laptop.PanelKey()]).Brightness(), 30);
  // The brightness keys moved the panel: a read adopts the new value.
  laptop.sys.Write(laptop.backlight / "brightness", "204\n");
  // The raw 204 of 255 is exactly 80 percent, which must replace the 30 stored by the earlier
  // write.
  EXPECT_TRUE(control.UpdateBrightness(laptop.PanelKey(), kReadBrightness));
  EXPECT_EQ(DeviceRecord(laptop.state.Devices()[laptop.PanelKey()]).Brightness(), 80);
  EXPECT_TRUE(laptop.log.Entries().empty());
}

// With a maximum of 10, each raw step is worth 10 percent, so only multiples of 10 are offered:
// raw 7 reads as 70, and setting 40 writes 4.
TEST(LogicOnBacklight, CoarsePanelIsDimmedToItsOwnLevels) {
  BacklightLaptop laptop("10", 7);
  const DeviceRecord panel(laptop.state.Devices()[laptop.PanelKey()]);
  EXPECT_EQ(panel.Brightness(), 70);
  EXPECT_EQ(panel.SupportedLevels(),
            (std::vector<int32_t>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
  laptop.state.ActMon = laptop.PanelKey();
  BrightnessControl control(laptop.ctx, laptop.syncOption.CheckedGetter());
  EXPECT_TRUE(control.SetBrightness(40));
  EXPECT_EQ(FileText(laptop.backlight / "brightness"), "4");
  EXPECT_TRUE(laptop.log.Entries().empty());
}

// The panel's connector has an I2C bus of its own, 3, but the fake DDC API lists a display on bus
// 5 only. The panel's brightness therefore has to come from the backlight, 90000 of 120000 being
// 75 percent, while the external monitor's 70 comes over DDC.
TEST(LogicOnBacklight, BothLinuxSeamsAgreeOnThePanel) {
  constexpr int kPanelBus = 3;
  constexpr int kDellBus = 5;
  FakeSysfs sys;
  const auto edp = sys.AddConnector(kConnector, true, MakeEdid("BOE", 0x0A1B), kPanelBus);
  sys.AddBacklight(edp, "intel_backlight", "raw", "120000", 90000);
  sys.AddConnector("card1-DP-1", true, MakeEdid("DEL", 0x41A8), kDellBus);
  FakeDdcApi api;
  api.displays = {{.i2cBus = kDellBus, .brightness = 70, .maximum = 100}};
  // Declared before monitors, whose logging callback holds a reference to it.
  std::vector<std::string> ddcLines;
  LinuxMonitorConfig monitors(api, sys.Root(),
                              [&](std::string_view line) { ddcLines.emplace_back(line); });
  LinuxWmi wmi({.sysRoot = sys.Root()});
  sim::SimPlatform sim;
  const platform::Platform seams{sim.loop,   sim.registry,   sim.system, sim.locale,
                                 sim.crypto, sim.shell,      wmi,        monitors,
                                 sim.tray,   &sim.mouseHook, sim.text,   sim.colorDialog};
  AppState state;
  state.Store = std::make_unique<TAssoc>();
  ServiceLog log{sim.system};
  const Context ctx{state, log, seams};
  ui::TCheckBox modelOption{"CheckBox4"};
  Discovery discovery(ctx, modelOption.CheckedGetter());
  discovery.GetDevices();
  discovery.GetExternalMonitors();

  // Two records, not three: the panel, seen by both the WMI and the monitor seam, must end up
  // under one key.
  ASSERT_EQ(state.Devices().Count(), 2);
  const DeviceRecord panel(
      state.Devices()[GetDeviceKey(sim.crypto, sim::PnpPath(kModel, kConnector))]);
  EXPECT_TRUE(panel.Internal());
  EXPECT_TRUE(panel.Active());
  EXPECT_EQ(panel.Brightness(), 75);
  const DeviceRecord dell(
      state.Devices()[GetDeviceKey(sim.crypto, sim::PnpPath("DEL41A8", "card1-DP-1"))]);
  EXPECT_FALSE(dell.Internal());
  EXPECT_TRUE(dell.Active());
  EXPECT_EQ(dell.Brightness(), 70);
  EXPECT_TRUE(log.Entries().empty());
  EXPECT_TRUE(ddcLines.empty());
}

}  // namespace
}  // namespace dimwell::linux_platform
