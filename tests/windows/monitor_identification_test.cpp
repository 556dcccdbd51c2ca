/*
 * Checks how a desktop monitor handle and a device index are turned into a PnP path by
 * GetMonitorName and into its model part by GetMonitorRezName. MachineWith builds a machine with
 * one desktop monitor and the given display devices, and both routines are called directly,
 * without a discovery run before them. They choose the device by the same rules, so each case
 * expects either two usable results or two empty strings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/sim_builders.h"
#include "support/sim_fixture.h"
#include "windows/discovery.h"
#include "windows/monitor_config.h"

namespace dimwell {
namespace {

using sim::InterfaceName;

// The machine and the calls must use the same handle, since the routines find the monitor by it.
constexpr uintptr_t kMonitor = 0x10001;

// These are device interface names, with # between the parts; the routines have to turn them back
// into the form DISPLAY\model\instance.
const std::string kFirst = InterfaceName("ABC1234", "5&1a2b3c4d&0&UID4352");
const std::string kSecond = InterfaceName("XYZ0042", "5&1a2b3c4d&0&UID4353");

sim::SimMachine MachineWith(std::vector<sim::SimDisplayDevice> devices) {
  sim::SimDesktopMonitor desktop;
  desktop.handle = kMonitor;
  desktop.adapterDevice = "\\\\.\\DISPLAY1";
  desktop.displayDevices = std::move(devices);
  sim::SimMachine machine;
  machine.desktop = {desktop};
  return machine;
}

TEST(MonitorIdentificationTest, TakesTheFirstActiveNonMirroringDeviceFromItsOwnIndex) {
  struct Case {
    const char* label;
    std::vector<sim::SimDisplayDevice> devices;
    uint32_t i;
    std::string name, rezName;
  };
  const std::string firstName = "DISPLAY\\ABC1234\\5&1a2b3c4d&0&UID4352";
  const std::string secondName = "DISPLAY\\XYZ0042\\5&1a2b3c4d&0&UID4353";
  // The search starts at index i and stops at the first device that is active and not mirroring.
  // It neither goes back to lower indexes nor moves on when that device's name proves unusable: a
  // MONITOR name at 0 gives "" although kSecond follows. The name must contain the DISPLAY#
  // separator exactly once, in upper case, and have an instance after the model. A trailing GUID
  // is cut off but not required.
  const Case cases[] = {
      {"the example", {{.deviceId = kFirst}}, 0, firstName, "ABC1234"},
      {"second physical monitor",
       {{.deviceId = kFirst}, {.deviceId = kSecond}},
       1,
       secondName,
       "XYZ0042"},
      {"devices below the index are not looked at",
       {{.deviceId = kFirst}, {.deviceId = kSecond, .active = false}},
       1,
       "",
       ""},
      {"inactive device skipped",
       {{.deviceId = kFirst, .active = false}, {.deviceId = kSecond}},
       0,
       secondName,
       "XYZ0042"},
      {"mirroring device skipped",
       {{.deviceId = kFirst, .mirroring = true}, {.deviceId = kSecond}},
       0,
       secondName,
       "XYZ0042"},
      {"only the first passing device counts",
       {{.deviceId = "\\\\?\\MONITOR#ABC1234#1"}, {.deviceId = kSecond}},
       0,
       "",
       ""},
      {"no device", {}, 0, "", ""},
      {"separator missing", {{.deviceId = "\\\\?\\MONITOR#ABC1234#5&1a&0&UID1#{guid}"}}, 0, "", ""},
      {"separator case differs",
       {{.deviceId = "\\\\?\\display#ABC1234#5&1a&0&UID1#{guid}"}},
       0,
       "",
       ""},
      {"separator twice",
       {{.deviceId = "\\\\?\\DISPLAY#ABC1234#5&1a&0&UID1#DISPLAY#x"}},
       0,
       "",
       ""},
      {"no backslash after the separator", {{.deviceId = "\\\\?\\DISPLAY#ABC1234"}}, 0, "", ""},
      {"instance without GUID",
       {{.deviceId = "\\\\?\\DISPLAY#ABC1234#5&1a&0&UID1"}},
       0,
       "DISPLAY\\ABC1234\\5&1a&0&UID1",
       "ABC1234"},
  };
  for (const Case& c : cases) {
    // A new fixture for each case keeps the log check below from seeing lines of an earlier case.
    test::SimFixture f(MachineWith(c.devices));
    Discovery discovery(f.ctx, f.seams, f.modelOption.CheckedGetter());
    EXPECT_EQ(discovery.GetMonitorName(kMonitor, c.i), c.name) << c.label;
    EXPECT_EQ(discovery.GetMonitorRezName(kMonitor, c.i), c.rezName) << c.label;
    // Finding no usable device is a normal result, told only by the empty string and not logged.
    EXPECT_TRUE(f.log.Entries().empty()) << c.label;
  }
}

TEST(MonitorIdentificationTest, FailingMonitorInformationIsLoggedByEachRoutine) {
  constexpr uint32_t kAccessDenied = 5;
  sim::SimMachine machine = MachineWith({{.deviceId = kFirst}});
  machine.desktop[0].infoError = kAccessDenied;
  test::SimFixture f(machine);
  Discovery discovery(f.ctx, f.seams, f.modelOption.CheckedGetter());

  EXPECT_EQ(discovery.GetMonitorName(kMonitor, 0), "");
  EXPECT_EQ(discovery.GetMonitorRezName(kMonitor, 0), "");
  const std::string line = "[" + f.sim.system.LocalTimeLongFormat() +
                           "] ERROR!  Error while getting device PNP name: Access is denied";
  // Each routine asks for the monitor information itself, so one failure per call gives the same
  // line twice.
  EXPECT_EQ(f.log.Entries(), (std::vector<std::string>{line, line}));
}

}  // namespace
}  // namespace dimwell
