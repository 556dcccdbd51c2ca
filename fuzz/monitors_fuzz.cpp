// Discovery on a PC built from the input: panels WMI lists, desktop monitors with their display
// devices (any state flags and interface names) and physical monitors that answer over DDC/CI with
// any values, or fail at any step. Whatever the machine tells, the device table stays consistent:
// numbers 1..n without gaps, every record keyed by its PNP path, active monitors with the values
// they reported, internal displays only where WMI can dim them.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "devices/device_table.h"
#include "support/fuzz_check.h"
#include "support/sim_context.h"
#include "ui/controls.h"
#include "windows/discovery.h"

namespace dimwell::fuzz {
namespace {

constexpr size_t kMaxDesktopMonitors = 3;
constexpr size_t kMaxDevices = 3;
constexpr size_t kMaxPhysical = 3;
constexpr uintptr_t kFirstMonitor = 0x10001;
constexpr uint32_t kFirstPhysical = 0x20001;
constexpr uint32_t kSomeError = 0xC0262585;
// DDC/CI carries brightness values in 16 bits.
constexpr uint32_t kMaxDdcValue = 0xFFFF;
constexpr const char* kInterfaceClass = "#{e6f07b5f-ee97-4a90-b076-33f57bf4eaa7}";

// A few screens, so that WMI and the desktop often name the same one.
const char* const kScreens[] = {"SDC4142#4&2f1a3b5c&0&UID265988", "DEL41A8#5&1c2d3e4f&0&UID4352",
                                "BNQ78E6#5&1c2d3e4f&0&UID4353", "#", ""};

std::string InterfaceName(FuzzedDataProvider& input) {
  if (input.ConsumeIntegralInRange(0, 7) == 0) return input.ConsumeRandomLengthString(40);
  return std::string("\\\\?\\DISPLAY#") + input.PickValueInArray(kScreens) + kInterfaceClass;
}

std::string InstanceName(const std::string& screen) {
  std::string path = "DISPLAY\\" + screen;
  for (char& c : path) {
    if (c == '#') c = '\\';
  }
  return path + "_0";
}

uint32_t MaybeError(FuzzedDataProvider& input) {
  return input.ConsumeIntegralInRange(0, 5) == 0 ? kSomeError : 0;
}

// A brightness value as a monitor reports it: 16 bits as DDC/CI carries, now and then anything a
// driver or a garbled reply may give.
uint32_t DdcValue(FuzzedDataProvider& input) {
  return input.ConsumeBool() ? input.ConsumeIntegral<uint32_t>()
                             : input.ConsumeIntegral<uint16_t>();
}

sim::SimMachine RandomMachine(FuzzedDataProvider& input) {
  sim::SimMachine machine;
  machine.wmiServiceRunning = input.ConsumeIntegralInRange(0, 7) != 0;
  const size_t panels = input.ConsumeIntegralInRange<size_t>(0, 2);
  for (size_t p = 0; p < panels; ++p) {
    sim::SimPanel panel;
    panel.instanceName = InstanceName(input.PickValueInArray(kScreens));
    panel.brightnessClass = input.ConsumeBool();
    panel.methodsClass = input.ConsumeBool();
    panel.brightness = input.ConsumeIntegralInRange(0, 100);
    machine.panels.push_back(panel);
  }
  uint32_t physicalHandle = kFirstPhysical;
  const size_t desktops = input.ConsumeIntegralInRange<size_t>(0, kMaxDesktopMonitors);
  for (size_t d = 0; d < desktops; ++d) {
    sim::SimDesktopMonitor desktop;
    desktop.handle = kFirstMonitor + d;
    desktop.adapterDevice = "\\\\.\\DISPLAY" + std::to_string(d + 1);
    const size_t devices = input.ConsumeIntegralInRange<size_t>(0, kMaxDevices);
    for (size_t i = 0; i < devices; ++i)
      desktop.displayDevices.push_back({.deviceId = InterfaceName(input),
                                        .active = input.ConsumeBool(),
                                        .mirroring = input.ConsumeBool()});
    const size_t physical = input.ConsumeIntegralInRange<size_t>(0, kMaxPhysical);
    for (size_t p = 0; p < physical; ++p) {
      sim::SimPhysicalMonitor monitor;
      monitor.handle = physicalHandle++;
      monitor.minimum = DdcValue(input);
      monitor.current = DdcValue(input);
      monitor.maximum = DdcValue(input);
      monitor.capabilities = input.ConsumeRandomLengthString(48);
      monitor.getBrightnessError = MaybeError(input);
      monitor.getBrightnessFailures = input.ConsumeIntegralInRange<uint32_t>(0, 2);
      monitor.capabilitiesLengthError = MaybeError(input);
      monitor.capabilitiesError = MaybeError(input);
      desktop.physical.push_back(monitor);
    }
    desktop.countError = MaybeError(input);
    desktop.physicalError = MaybeError(input);
    desktop.infoError = MaybeError(input);
    machine.desktop.push_back(desktop);
  }
  return machine;
}

const sim::SimPhysicalMonitor* PhysicalMonitor(const sim::SimMachine& machine, uint32_t handle) {
  for (const sim::SimDesktopMonitor& desktop : machine.desktop) {
    for (const sim::SimPhysicalMonitor& physical : desktop.physical) {
      if (physical.handle == handle) return &physical;
    }
  }
  return nullptr;
}

void CheckTable(SimContext& c) {
  if (!c.state.HasDevices()) return;
  Assoc& devices = c.state.Devices();
  std::set<int32_t> numbers;
  for (const Variant& key : devices.Keys()) {
    Assoc& record = devices[key];
    numbers.insert(record["number"].Val().ToInt());
    FUZZ_CHECK(GetDeviceKey(c.sim.crypto, record["pnp"].Val().ToString()) == key.ToString());
    if (record["internal"].Val().ToBool()) FUZZ_CHECK(record.IsSet("brightness"));
    if (record.IsSet("monid") && record["active"].Val().ToBool()) {
      FUZZ_CHECK(!record["internal"].Val().ToBool());
      FUZZ_CHECK(record.IsSet("brightness") && record.IsSet("min") && record.IsSet("max"));
      const auto* physical = PhysicalMonitor(c.sim.machine, record["monid"].Val().ToUInt32());
      FUZZ_CHECK(physical != nullptr);
      // Only a range DDC/CI can carry is taken; a current value outside it counts as its nearest
      // end.
      FUZZ_CHECK(physical->minimum <= physical->maximum && physical->maximum <= kMaxDdcValue);
      FUZZ_CHECK(record["min"].Val().ToInt64() == physical->minimum);
      FUZZ_CHECK(record["max"].Val().ToInt64() == physical->maximum);
      FUZZ_CHECK(record["brightness"].Val().ToInt64() ==
                 std::clamp(physical->current, physical->minimum, physical->maximum));
    }
    FUZZ_CHECK(record["name"].Val().ToString().find('\0') == std::string::npos);
  }
  // Numbered 1..n in discovery order, each number once.
  FUZZ_CHECK(numbers.size() == static_cast<size_t>(devices.Count()));
  FUZZ_CHECK(*numbers.begin() == 1 && *numbers.rbegin() == devices.Count());
}

}  // namespace
}  // namespace dimwell::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dimwell;
  FuzzedDataProvider input(data, size);
  const bool model = input.ConsumeBool();
  fuzz::SimContext c(fuzz::RandomMachine(input));
  ui::CheckBox modelOption{"modelNamesBox"};
  modelOption.SetChecked(model);
  Discovery discovery(c.ctx, c.seams, modelOption.CheckedGetter());
  discovery.GetDevices();
  discovery.GetExternalMonitors();
  fuzz::CheckTable(c);
  return 0;
}
