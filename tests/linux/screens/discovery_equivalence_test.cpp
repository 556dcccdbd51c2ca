// While the Windows stand-ins (LinuxWmi, LinuxMonitorConfig) still exist: the program's discovery
// over them and the Linux detector find the same records, numbers, names, values and log lines on
// one machine; only the platform's facts for the dump differ, and are left out of the comparison.
#include <gtest/gtest.h>

#include <cerrno>

#include "devices/device_table.h"
#include "devices/discovery.h"
#include "linux/ddc/fake_ddc_api.h"
#include "linux/screens/logged.h"
#include "linux/support/fake_sysfs.h"
#include "platform/linux/backlight/linux_wmi.h"
#include "platform/linux/ddc/linux_monitor_config.h"
#include "platform/linux/screens/linux_detector.h"
#include "support/sim_fixture.h"

namespace dimwell::linux_platform {
namespace {
using namespace testing;

// Removes the platform facts from the fixture's own table, not from a copy, so the records lack
// them afterwards; Compare calls this once detection is over. A new fact that only one side writes
// has to join this list, or the dumps differ.
std::string Dump(test::SimFixture& f) {
  TAssoc& devices = f.state.Devices();
  for (const char* fact : {"pnp", "monid", "connector", "edid", "backlight", "i2c"}) {
    for (const Variant& key : devices.Keys())
      if (devices[key].IsSet(fact)) devices[key].Remove(fact);
  }
  return devices.Dump(f.sim.locale, true, "", false);
}

// Builds the same machine once for each side, with its own tree, displays and fixture, so nothing
// the first pass changes reaches the second. For that, build must give the same result each time
// it runs.
void Compare(const std::function<void(FakeSysfs&, FakeDdcApi&)>& build, bool models) {
  std::string dumps[2];
  std::vector<std::string> logs[2], ddcLines[2];
  for (int which = 0; which < 2; ++which) {
    FakeSysfs sys;
    FakeDdcApi api;
    build(sys, api);
    test::SimFixture f;
    // Messages are keyed by the positive number: a display status of -3007 is looked up as 3007.
    f.sim.system.errorMessages[EACCES] = "Permission denied";
    f.sim.system.errorMessages[3005] = "invalid display";
    f.sim.system.errorMessages[3007] = "retries";
    std::vector<std::string>& lines = ddcLines[which];
    if (which == 0) {
      LinuxWmi wmi({.sysRoot = sys.Root()});
      // The backend's lines go to their own list, apart from the program's log, and are compared
      // separately below.
      LinuxMonitorConfig monitors(api, sys.Root(),
                                  [&](std::string_view l) { lines.emplace_back(l); });
      platform::Platform seams{f.sim.loop,   f.sim.registry,  f.sim.system, f.sim.locale,
                               f.sim.crypto, f.sim.shell,     wmi,          monitors,
                               f.sim.tray,   f.sim.mouseHook, f.sim.text,   f.sim.colorDialog};
      // Shares the fixture's state and log, so Dump and Logged find this side's results where the
      // detector leaves its own.
      Context ctx{f.state, f.log, seams};
      f.modelOption.SetChecked(models);
      Discovery d(ctx, f.modelOption.CheckedGetter());
      // The panel's step comes before the monitors', the order in which the detector runs its two
      // steps; the other order could number the records differently.
      d.GetDevices();
      d.GetExternalMonitors();
    } else {
      LinuxDetector detector(api, [&](std::string_view l) { lines.emplace_back(l); },
                             {.sysRoot = sys.Root()});
      // Runs each step at once on this thread; a runner that did not call s would leave that step
      // undone.
      detector.Detect(f.ctx, models, [](std::string_view, const std::function<void()>& s) { s(); });
    }
    dumps[which] = Dump(f);
    logs[which] = Logged(f.log);
  }
  EXPECT_EQ(dumps[0], dumps[1]);
  // Two empty dumps would be equal too, so this guards against both sides finding nothing.
  EXPECT_FALSE(dumps[0].empty());
  EXPECT_EQ(logs[0], logs[1]);
  EXPECT_EQ(ddcLines[0], ddcLines[1]);
}

TEST(DiscoveryEquivalence, TheDetectorFindsWhatTheStandInsGaveTheDiscovery) {
  // One machine with many outcomes at once: a panel, a slow monitor, an unplugged connector, a
  // screen without EDID, a bus that may not be opened, a monitor silent over DDC/CI, and one whose
  // capabilities fail and whose brightness of 120 exceeds its maximum of 100.
  const auto full = [](FakeSysfs& sys, FakeDdcApi& api) {
    const auto edp = sys.AddConnector("card1-eDP-1", true, MakeEdid("BOE", 0x0A1B), 3);
    sys.AddBacklight(edp, "intel_backlight", "raw", "255", 128);
    sys.AddConnector("card1-DP-1", true, MakeEdid("DEL", 0x41A8), 5);
    sys.AddConnector("card1-DP-2", false, {});
    sys.AddConnector("card1-DP-3", true, {});
    sys.AddConnector("card1-HDMI-A-1", true, MakeEdid("GSM", 0x5B7F), 6);
    sys.AddConnector("card1-HDMI-A-2", true, MakeEdid("AUS", 0x27A1), 7);
    sys.AddConnector("card1-HDMI-A-3", true, MakeEdid("ACR", 0x0101), 8);
    api.output = "start line\n";
    api.displays = {{.i2cBus = 3, .answersDdc = false},
                    {.i2cBus = 5,
                     .neededMultiplier = 1.5,
                     .brightness = 70,
                     .maximum = 100,
                     .capabilities = "(prot(monitor)type(LCD)model(U2415)vcp(10 12))"},
                    {.i2cBus = 6, .openStatus = -EACCES},
                    {.i2cBus = 7, .answersDdc = false},
                    {.i2cBus = 8, .capabilitiesStatus = -3007, .brightness = 120, .maximum = 100}};
  };
  Compare(full, true);
  Compare(full, false);
  Compare(
      [&](FakeSysfs& sys, FakeDdcApi& api) {
        full(sys, api);
        // Runs after full, which creates the file; text that is no number makes the panel's
        // brightness unreadable.
        sys.Write(sys.Root() / "class/backlight/intel_backlight/brightness", "x\n");
      },
      true);
  Compare(
      [&](FakeSysfs& sys, FakeDdcApi& api) {
        full(sys, api);
        // Without the class directory no backlight can be listed, though the eDP screen stays
        // connected.
        std::filesystem::remove_all(sys.Root() / "class/backlight");
      },
      true);
  Compare(
      [](FakeSysfs& sys, FakeDdcApi& api) {
        sys.AddConnector("card1-HDMI-A-1", true, MakeEdid("DEL", 0x41A8), 5);
        // This backlight sits above the card instead of under a connector, and its maximum of 1
        // leaves two levels, 0 and 1.
        sys.AddBacklight(sys.Card().parent_path().parent_path() / "backlight", "acpi_video0",
                         "firmware", "1", 1);
        api.displays = {{.i2cBus = 5, .brightness = 3, .maximum = 10, .capabilities = "x"}};
      },
      true);
  Compare(
      [](FakeSysfs& sys, FakeDdcApi&) {
        // Two bytes are too short for an EDID, yet this connector owns the backlight; the second
        // eDP screen has an EDID but no backlight, and no display is listed for DDC/CI.
        const auto edp = sys.AddConnector("card1-eDP-1", true, {0, 0xFF}, 3);
        sys.AddBacklight(edp, "intel_backlight", "raw", "10", 7);
        sys.AddConnector("card1-eDP-2", true, MakeEdid("SDC", 0x4142), 4);
      },
      true);
}

}  // namespace
}  // namespace dimwell::linux_platform
