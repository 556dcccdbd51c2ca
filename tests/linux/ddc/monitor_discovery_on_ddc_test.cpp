// The program's own monitor discovery on the Linux DDC/CI backend: the simulated platform stands in
// for everything else, WMI's laptop panel included.
#include <gtest/gtest.h>

#include <string>

#include "devices/device_table.h"
#include "devices/discovery.h"
#include "linux/ddc/fake_ddc_api.h"
#include "linux/support/fake_sysfs.h"
#include "platform/linux/ddc/linux_monitor_config.h"
#include "platform/sim/sim_builders.h"
#include "support/sim_fixture.h"

namespace dimwell::linux_platform {
namespace {

using testing::FakeDdcApi;
using testing::FakeSysfs;
using testing::MakeEdid;

constexpr int kDellBus = 5;
constexpr int kLgBus = 6;

struct DdcDiscovery {
  DdcDiscovery() {
    sysfs.AddConnector("card1-eDP-1", true, MakeEdid("BOE", 0x0A1B), 3);
    sysfs.AddConnector("card1-DP-1", true, MakeEdid("DEL", 0x41A8), kDellBus);
    sysfs.AddConnector("card1-HDMI-A-1", true, MakeEdid("GSM", 0x5B7F), kLgBus);
    api.displays = {{.i2cBus = kDellBus,
                     .modelName = "DELL U2415",
                     .brightness = 70,
                     .maximum = 100,
                     .capabilities = "(prot(monitor)type(LCD)model(U2415)vcp(10 12))"},
                    {.i2cBus = kLgBus, .openStatus = -EACCES}};
    sim::SimPanel panel = sim::WmiScreen({.model = "BOE0A1B",
                                          .instance = "card1-eDP-1",
                                          .manufacturer = "BOE",
                                          .productCode = "0A1B"});
    // The logic drops WMI's "_<index>" suffix only after a "UID", which a connector name lacks:
    // the panel's instance name must be its PNP path as it is, or its record would not be found.
    panel.instanceName = sim::PnpPath("BOE0A1B", "card1-eDP-1");
    panel.brightness = 40;
    f.sim.machine.panels = {panel};
  }

  void Run(bool modelOption) {
    f.modelOption.SetChecked(modelOption);
    Discovery discovery(ctx, f.modelOption.CheckedGetter());
    discovery.GetDevices();
    discovery.GetExternalMonitors();
  }

  TAssoc& Record(std::string_view model, std::string_view connector) {
    const std::string key = GetDeviceKey(f.sim.crypto, sim::PnpPath(model, connector));
    EXPECT_TRUE(f.state.Devices().IsSet(key)) << connector;
    return f.state.Devices()[key];
  }

  FakeSysfs sysfs;
  FakeDdcApi api;
  std::vector<std::string> ddcLines;
  LinuxMonitorConfig monitors{api, sysfs.Root(),
                              [this](std::string_view line) { ddcLines.emplace_back(line); }};
  test::SimFixture f;
  platform::Platform seams{f.sim.loop,   f.sim.registry,   f.sim.system, f.sim.locale,
                           f.sim.crypto, f.sim.shell,      f.sim.wmi,    monitors,
                           f.sim.tray,   &f.sim.mouseHook, f.sim.text,   f.sim.colorDialog};
  Context ctx{f.state, f.log, seams};
};

TEST(MonitorDiscoveryOnDdcTest, PanelStaysWithTheBacklightAndMonitorsAreReadOverDdc) {
  DdcDiscovery run;
  run.Run(/*modelOption=*/true);

  TAssoc& panel = run.Record("BOE0A1B", "card1-eDP-1");
  EXPECT_TRUE(panel["internal"].Val().ToBool());
  EXPECT_TRUE(panel["active"].Val().ToBool());
  EXPECT_EQ(panel["brightness"].Val().ToInt(), 40);
  EXPECT_FALSE(panel.IsSet("monid"));

  TAssoc& dell = run.Record("DEL41A8", "card1-DP-1");
  EXPECT_TRUE(dell["active"].Val().ToBool());
  EXPECT_FALSE(dell["internal"].Val().ToBool());
  EXPECT_EQ(dell["brightness"].Val().ToInt(), 70);
  EXPECT_EQ(dell["max"].Val().ToInt(), 100);
  EXPECT_EQ(dell["name"].Val().ToString(), "U2415");
  EXPECT_EQ(dell["vcp"].Val().ToString(), run.api.displays[0].capabilities);

  // The monitor the user may not reach is left out, with the reason in the service log and the
  // way to access in the backend's own line.
  EXPECT_EQ(run.f.state.Devices().Count(), 2);
  ASSERT_EQ(run.f.log.Entries().size(), 1u);
  EXPECT_NE(run.f.log.Entries()[0].find("] ERROR!  Error while getting current brightness from "
                                        "physmon 1/0: "),
            std::string::npos)
      << run.f.log.Entries()[0];
  ASSERT_EQ(run.ddcLines.size(), 1u);
  EXPECT_NE(run.ddcLines[0].find("/dev/i2c-6"), std::string::npos);
}

}  // namespace
}  // namespace dimwell::linux_platform
