// The program's brightness control on the screens of the Linux detector: a laptop whose panel is a
// fake sysfs backlight, and a monitor on a fake libddcutil; every other seam is simulated.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "brightness/brightness_control.h"
#include "devices/device_record.h"
#include "linux/ddc/fake_ddc_api.h"
#include "linux/screens/logged.h"
#include "linux/support/fake_sysfs.h"
#include "platform/linux/screens/linux_detector.h"
#include "platform/linux/screens/screen_identity.h"
#include "support/await_task.h"
#include "support/sim_fixture.h"

namespace dimwell::linux_platform {
namespace {

using testing::FakeDdcApi;
using testing::FakeSysfs;
using testing::Logged;
using testing::MakeEdid;

// Both the DP-1 connector's "ddc" link and the fake display carry this bus, so that sysfs and
// libddcutil describe the same monitor.
constexpr int kDellBus = 5;

// Returns the bytes as they stand, including a final newline. That tells the two writers apart:
// the fake tree ends its values with "\n", while the program's own write of 77 is expected without
// one.
std::string FileText(const std::filesystem::path& file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The panel (intel_backlight, 0..max) on eDP-1 and the Dell on DP-1, found by the detector.
struct BacklightLaptop {
  // The connectors, the backlight and the fake display must all be in place before Detect() runs,
  // since `screens` holds what that one call found.
  explicit BacklightLaptop(std::string_view max, int64_t brightness) {
    const auto edp = sys.AddConnector("card1-eDP-1", true, MakeEdid("BOE", 0x0A1B));
    backlight = sys.AddBacklight(edp, "intel_backlight", "raw", max, brightness);
    sys.AddConnector("card1-DP-1", true, MakeEdid("DEL", 0x41A8), kDellBus);
    api.displays = {{.i2cBus = kDellBus, .brightness = 70, .maximum = 100}};
    // The callback runs each step it is handed at once, on the calling thread, so no event loop
    // has to turn while the fixture is being built.
    screens = detector.Detect(f.ctx, false,
                              [](std::string_view, const std::function<void()>& step) { step(); });
  }

  DeviceRecord Panel() { return DeviceRecord(f.state.Devices()[panelKey]); }

  // The order of the members matters: `detector` is built from `api` and `sys`, and the two keys
  // need the crypto of `f`, so those are declared first.
  FakeSysfs sys;
  std::filesystem::path backlight;
  FakeDdcApi api;
  test::SimFixture f;
  LinuxDetector detector{api, [](std::string_view) {}, {.sysRoot = sys.Root()}};
  ScreensByKey screens;
  // The hardware part is the maker and the product in hexadecimal as given to MakeEdid(): "BOE"
  // and 0x0A1B give "BOE0A1B". A change to one must be made to the other, or the key names no
  // detected screen.
  const std::string panelKey = ScreenKey(f.sim.crypto, "BOE0A1B", "card1-eDP-1");
  const std::string dellKey = ScreenKey(f.sim.crypto, "DEL41A8", "card1-DP-1");
};

bool Await(BacklightLaptop& laptop, Task<bool> call) {
  return test::AwaitOnSim(laptop.f.sim.loop, std::move(call));
}

TEST(LogicOnLinuxScreens, SetAndVerifyThroughTheBrightnessFile) {
  BacklightLaptop laptop("255", 128);
  // SetBrightness() takes no screen, so the active key has to be chosen before it is called.
  laptop.f.state.activeKey = laptop.panelKey;
  ScreenWorkers workers(laptop.f.ctx, laptop.screens);
  BrightnessControl control(laptop.f.ctx, workers, laptop.f.syncOption.CheckedGetter());
  EXPECT_TRUE(Await(laptop, control.SetBrightness(30)));
  // 30 % of 255 is 76.5, which is written as 77; the record below still says 30, not a percentage
  // worked back from 77.
  EXPECT_EQ(FileText(laptop.backlight / "brightness"), "77");
  EXPECT_EQ(laptop.Panel().Brightness(), 30);
  // The brightness keys moved the panel: a read adopts the new value.
  laptop.sys.Write(laptop.backlight / "brightness", "204\n");
  // 204 of 255 is exactly 80 %, so the expected value does not depend on rounding.
  EXPECT_TRUE(Await(laptop, control.UpdateBrightness(laptop.panelKey, kReadBrightness)));
  EXPECT_EQ(laptop.Panel().Brightness(), 80);
  EXPECT_EQ(laptop.api.displays[0].brightness, 70) << "the monitor was set without sync";
  EXPECT_TRUE(Logged(laptop.f.log).empty());
}

TEST(LogicOnLinuxScreens, CoarsePanelIsDimmedToItsOwnLevels) {
  BacklightLaptop laptop("10", 7);
  // Raw level 7 of 10 reads as 70 %. The panel has eleven raw levels, 0 to 10, hence supported
  // percentages in steps of ten.
  EXPECT_EQ(laptop.Panel().Brightness(), 70);
  EXPECT_EQ(laptop.Panel().SupportedLevels(),
            (std::vector<int32_t>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
  laptop.f.state.activeKey = laptop.panelKey;
  ScreenWorkers workers(laptop.f.ctx, laptop.screens);
  BrightnessControl control(laptop.f.ctx, workers, laptop.f.syncOption.CheckedGetter());
  EXPECT_TRUE(Await(laptop, control.SetBrightness(40)));
  EXPECT_EQ(FileText(laptop.backlight / "brightness"), "4");
  EXPECT_TRUE(Logged(laptop.f.log).empty());
}

TEST(LogicOnLinuxScreens, TheMonitorIsSetAndVerifiedOverDdc) {
  BacklightLaptop laptop("255", 128);
  laptop.f.state.activeKey = laptop.dellKey;
  ScreenWorkers workers(laptop.f.ctx, laptop.screens);
  BrightnessControl control(laptop.f.ctx, workers, laptop.f.syncOption.CheckedGetter());
  EXPECT_TRUE(Await(laptop, control.SetBrightness(35)));
  EXPECT_EQ(laptop.api.displays[0].brightness, 35);
  EXPECT_EQ(DeviceRecord(laptop.f.state.Devices()[laptop.dellKey]).Brightness(), 35);
  // The newline is still the one the fake tree wrote, which shows that the panel's file was not
  // rewritten with the same number either.
  EXPECT_EQ(FileText(laptop.backlight / "brightness"), "128\n");
  EXPECT_TRUE(Logged(laptop.f.log).empty());
}

}  // namespace
}  // namespace dimwell::linux_platform
