// The program finds the Linux screens anew while it runs: its own controller over the Linux
// detector, a fake sysfs tree and a fake libddcutil; the notice comes from the simulated platform,
// where the Linux platform's would come from udev (its own tests feed those).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/controller.h"
#include "linux/ddc/fake_ddc_api.h"
#include "linux/support/fake_sysfs.h"
#include "platform/linux/screens/linux_detector.h"
#include "platform/linux/screens/screen_identity.h"
#include "platform/sim/sim_platform.h"
#include "windows/settings_registry_store.h"

namespace dimwell::linux_platform {
namespace {

using testing::FakeDdcApi;
using testing::FakeSysfs;
using testing::MakeEdid;
using ::testing::SizeIs;

constexpr int kDellBus = 5;

// A laptop whose panel's backlight driver has not loaded yet, and a Dell on DP-1.
struct LinuxLaptop {
  LinuxLaptop() {
    edp = sys.AddConnector("card1-eDP-1", true, MakeEdid("BOE", 0x0A1B));
    dp = sys.AddConnector("card1-DP-1", true, MakeEdid("DEL", 0x41A8), kDellBus);
    api.displays = {{.i2cBus = kDellBus, .brightness = 70, .maximum = 100}};
    controller =
        std::make_unique<AppController>(sim.Seams(), detector, state, application, settingsStore);
    controller->Startup();
    sim.loop.Advance(3 * kBrightnessTickMs);
  }
  ~LinuxLaptop() { controller.reset(); }

  void NoticeAndWait() {
    sim.screenChanges.Notify();
    sim.loop.Advance(kRediscoveryQuietMs + 5 * kBrightnessTickMs);
  }
  std::vector<std::string> LinesWith(std::string_view text) {
    std::vector<std::string> lines;
    for (const std::string& entry : controller->ServiceLogger().Entries()) {
      if (entry.find(text) != std::string::npos) lines.push_back(entry);
    }
    return lines;
  }
  DeviceRecord Record(const std::string& key) { return DeviceRecord(state.Devices()[key]); }

  FakeSysfs sys;
  std::filesystem::path edp;
  std::filesystem::path dp;
  FakeDdcApi api;
  sim::SimPlatform sim;
  LinuxDetector detector{api, [](std::string_view) {}, {.sysRoot = sys.Root()}};
  RegistrySettingsStore settingsStore{sim.registry, sim.system};
  AppState state;
  Application application{sim.loop};
  std::unique_ptr<AppController> controller;
  const std::string panelKey = ScreenKey(sim.crypto, "BOE0A1B", "card1-eDP-1");
  const std::string dellKey = ScreenKey(sim.crypto, "DEL41A8", "card1-DP-1");
};

TEST(RediscoveryOnLinuxTest, ABacklightThatAppearsAndAMonitorUnpluggedAndBack) {
  LinuxLaptop laptop;
  ASSERT_EQ(laptop.state.activeKey, laptop.dellKey);
  ASSERT_FALSE(laptop.state.Devices().IsSet(laptop.panelKey));
  // No backlight yet, and the panel's connector speaks no DDC/CI.
  const size_t errorsAtStart = laptop.LinesWith("ERROR").size();

  // The panel's backlight driver loads.
  laptop.sys.AddBacklight(laptop.edp, "intel_backlight", "raw", "1000", 500);
  laptop.NoticeAndWait();

  EXPECT_TRUE(laptop.Record(laptop.panelKey).Active());
  EXPECT_EQ(laptop.Record(laptop.panelKey).Number(), 2);
  EXPECT_THAT(laptop.LinesWith("] Device #2 connected"), SizeIs(1));
  // The Dell, found anew while its old screen still held the display, still answers.
  laptop.controller->Target().ProposeTarget(40);
  laptop.sim.loop.Advance(3 * kBrightnessTickMs);
  EXPECT_EQ(laptop.api.displays[0].brightness, 40);

  laptop.sys.Write(laptop.dp / "status", "disconnected\n");
  laptop.NoticeAndWait();

  EXPECT_TRUE(laptop.Record(laptop.dellKey).Absent());
  EXPECT_THAT(laptop.LinesWith("] Device #1 disconnected"), SizeIs(1));
  EXPECT_EQ(laptop.state.activeKey, laptop.panelKey) << "the panel stands in";
  EXPECT_FALSE(laptop.api.displays[0].open) << "the display was let go";

  laptop.sys.Write(laptop.dp / "status", "connected\n");
  laptop.NoticeAndWait();

  EXPECT_FALSE(laptop.Record(laptop.dellKey).Absent());
  EXPECT_EQ(laptop.Record(laptop.dellKey).Number(), 1);
  EXPECT_EQ(laptop.state.activeKey, laptop.dellKey) << "the stored choice is active again";
  laptop.controller->Target().ProposeTarget(55);
  laptop.sim.loop.Advance(3 * kBrightnessTickMs);
  EXPECT_EQ(laptop.api.displays[0].brightness, 55);
  EXPECT_EQ(laptop.LinesWith("ERROR").size(), errorsAtStart) << "what start-up said, and no more";
}

TEST(RediscoveryOnLinuxTest, AMonitorPluggedInIsFoundByLibddcutilAndUnpluggedGoes) {
  constexpr int kAsusBus = 7;
  LinuxLaptop laptop;
  const std::filesystem::path port = laptop.sys.AddConnector("card1-HDMI-A-1", false, {}, kAsusBus);
  laptop.NoticeAndWait();
  ASSERT_THAT(laptop.LinesWith("connected"), SizeIs(0)) << "an empty port is no screen";

  laptop.sys.Write(port / "status", "connected\n");
  const std::vector<uint8_t> edid = MakeEdid("AUS", 0x27A1);
  laptop.sys.Write(port / "edid", std::string(edid.begin(), edid.end()));
  laptop.api.displays.push_back({.i2cBus = kAsusBus, .brightness = 45, .maximum = 100});
  laptop.NoticeAndWait();

  const std::string asusKey = ScreenKey(laptop.sim.crypto, "AUS27A1", "card1-HDMI-A-1");
  EXPECT_TRUE(laptop.Record(asusKey).Active());
  EXPECT_EQ(laptop.Record(asusKey).Number(), 2);
  EXPECT_THAT(laptop.LinesWith("] Device #2 connected"), SizeIs(1));
  // libddcutil closed the Dell's display for its new list: the Dell is reached through that one.
  laptop.controller->Target().ProposeTarget(40);
  laptop.sim.loop.Advance(3 * kBrightnessTickMs);
  EXPECT_EQ(laptop.api.displays[0].brightness, 40);

  laptop.sys.Write(port / "status", "disconnected\n");
  laptop.api.displays[1].connected = false;
  laptop.NoticeAndWait();

  EXPECT_TRUE(laptop.Record(asusKey).Absent());
  EXPECT_THAT(laptop.LinesWith("] Device #2 disconnected"), SizeIs(1));
  EXPECT_FALSE(laptop.api.displays[1].open);
  EXPECT_EQ(laptop.api.staleUses, 0) << "a handle of before was used after a new detection";
  // Neither monitor failed a call on the way.
  EXPECT_THAT(laptop.LinesWith("failed to set"), ::testing::IsEmpty());
  EXPECT_THAT(laptop.LinesWith("Could not read"), ::testing::IsEmpty());
}

}  // namespace
}  // namespace dimwell::linux_platform
