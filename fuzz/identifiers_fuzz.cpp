// Device identifiers: WMI instance names, the device interface names the desktop reports and the
// device key, and display discovery over WMI objects built from the input.
//  - Any interface name: the PNP path and the model code agree, and both come from the name.
//  - Any instance name: the PNP path is the name or a shortening of it, and a second pass changes
//    nothing; the key is 40 lower-case hexadecimal digits.
//  - A panel's instance name and its monitor's interface name reach the same PNP path and key.
//  - Display discovery: every panel gets its record under its key, with its level list and range.
//  - The text of a WMI array value: items joined, rows each after the line delimiter.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "devices/device_table.h"
#include "platform/sim/sim_builders.h"
#include "support/fuzz_check.h"
#include "support/sim_context.h"
#include "ui/controls.h"
#include "windows/discovery.h"
#include "windows/wmi_access.h"

namespace dimwell::fuzz {
namespace {

constexpr uintptr_t kMonitor = 0x10001;
constexpr size_t kMaxPanels = 3;
constexpr size_t kMaxLevels = 8;
constexpr size_t kMaxNameCodes = 16;
constexpr size_t kKeyLength = 40;
constexpr size_t kMaxArrayDims = 3;
constexpr size_t kMaxArrayExtent = 4;
// A panel with fewer levels than this keeps the whole percent range.
constexpr size_t kMinLevelsForOwnRange = 3;

sim::SimMachine MachineWithInterfaceName(const std::string& deviceId) {
  sim::SimDesktopMonitor desktop;
  desktop.handle = kMonitor;
  desktop.adapterDevice = "\\\\.\\DISPLAY1";
  desktop.displayDevices = {{.deviceId = deviceId}};
  sim::SimMachine machine;
  machine.desktop = {desktop};
  return machine;
}

struct Identity {
  std::string name;
  std::string modelCode;
};

Identity Identify(const std::string& deviceId) {
  SimContext c(MachineWithInterfaceName(deviceId));
  const ui::CheckBox modelOption{"modelNamesBox"};
  Discovery discovery(c.ctx, c.seams, modelOption.CheckedGetter());
  return {discovery.GetMonitorName(kMonitor, 0), discovery.GetMonitorRezName(kMonitor, 0)};
}

void CheckKey(SimContext& c, const std::string& pnp) {
  const std::string key = GetDeviceKey(c.sim.crypto, pnp);
  FUZZ_CHECK(key.size() == kKeyLength);
  FUZZ_CHECK(std::all_of(key.begin(), key.end(), [](char ch) {
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f');
  }));
  FUZZ_CHECK(GetDeviceKey(c.sim.crypto, pnp) == key);
}

void CheckInterfaceName(const std::string& deviceId) {
  const Identity id = Identify(deviceId);
  if (id.name.empty()) {
    FUZZ_CHECK(id.modelCode.empty());
    return;
  }
  const std::string prefix = "DISPLAY\\" + id.modelCode + "\\";
  FUZZ_CHECK(id.name.starts_with(prefix));
  const std::string instance = id.name.substr(prefix.size());
  FUZZ_CHECK(id.modelCode.find('\\') == std::string::npos);
  FUZZ_CHECK(instance.find('\\') == std::string::npos);
  // The path is the name's own text with "#" read as a backslash.
  std::string path = deviceId;
  std::replace(path.begin(), path.end(), '#', '\\');
  FUZZ_CHECK(path.find("\\" + id.name + "\\") != std::string::npos ||
             path.ends_with("\\" + id.name));
}

void CheckInstanceName(SimContext& c, const std::string& instanceName) {
  const std::string pnp = GetPnpFromInstanceName(instanceName, c.sim.locale);
  FUZZ_CHECK(pnp == instanceName || pnp.size() < instanceName.size());
  FUZZ_CHECK(GetPnpFromInstanceName(pnp, c.sim.locale) == pnp);
  CheckKey(c, pnp);
}

// Characters that can stand in a model code or an instance part without making a separator or a
// "UID" of their own.
std::string PlainPart(FuzzedDataProvider& input) {
  std::string part = input.ConsumeRandomLengthString(12);
  std::erase_if(part, [](char ch) {
    return ch < 0x20 || ch > 0x7E ||
           std::string_view("\\#_uidUID").find(ch) != std::string_view::npos;
  });
  return part;
}

void CheckBothRoutes(FuzzedDataProvider& input) {
  const std::string modelCode = PlainPart(input);
  const std::string instance =
      PlainPart(input) + "UID" + std::to_string(input.ConsumeIntegral<uint32_t>());
  const std::string index = std::to_string(input.ConsumeIntegralInRange(0, 9));
  const std::string expected = sim::PnpPath(modelCode, instance);

  SimContext c;
  const std::string fromWmi = GetPnpFromInstanceName(expected + "_" + index, c.sim.locale);
  const Identity fromDesktop = Identify(sim::InterfaceName(modelCode, instance));
  FUZZ_CHECK(fromWmi == expected);
  FUZZ_CHECK(fromDesktop.name == expected);
  FUZZ_CHECK(fromDesktop.modelCode == modelCode);
  FUZZ_CHECK(GetDeviceKey(c.sim.crypto, fromWmi) == GetDeviceKey(c.sim.crypto, fromDesktop.name));
}

std::vector<uint16_t> NameCodes(FuzzedDataProvider& input) {
  std::vector<uint16_t> codes(input.ConsumeIntegralInRange<size_t>(0, kMaxNameCodes));
  for (uint16_t& code : codes)
    code = input.ConsumeBool() ? 0 : input.ConsumeIntegral<uint16_t>();
  return codes;
}

void CheckDisplayDiscovery(FuzzedDataProvider& input) {
  sim::SimMachine machine;
  const size_t panelCount = input.ConsumeIntegralInRange<size_t>(0, kMaxPanels);
  for (size_t p = 0; p < panelCount; ++p) {
    sim::SimPanel panel;
    panel.instanceName = input.ConsumeRandomLengthString(48);
    panel.manufacturerName = NameCodes(input);
    panel.userFriendlyName = NameCodes(input);
    panel.productCodeId = NameCodes(input);
    if (input.ConsumeBool()) panel.userFriendlyNameLength = input.ConsumeIntegral<int32_t>();
    panel.brightnessClass = input.ConsumeBool();
    panel.methodsClass = input.ConsumeBool();
    panel.brightness = input.ConsumeIntegral<int32_t>();
    if (input.ConsumeBool()) {
      std::vector<int32_t> levels(input.ConsumeIntegralInRange<size_t>(0, kMaxLevels));
      for (int32_t& level : levels)
        level = input.ConsumeBool() ? input.ConsumeIntegralInRange<int32_t>(0, 100)
                                    : input.ConsumeIntegral<int32_t>();
      panel.levels = levels;
    }
    machine.panels.push_back(panel);
  }

  SimContext c(machine);
  const ui::CheckBox modelOption{"modelNamesBox"};
  Discovery(c.ctx, c.seams, modelOption.CheckedGetter()).GetDevices();

  std::multiset<std::string> keys;
  for (const sim::SimPanel& panel : machine.panels)
    keys.insert(
        GetDeviceKey(c.sim.crypto, GetPnpFromInstanceName(panel.instanceName, c.sim.locale)));
  FUZZ_CHECK(c.state.Devices().Count() ==
             static_cast<int>(std::set(keys.begin(), keys.end()).size()));
  for (const sim::SimPanel& panel : machine.panels) {
    const std::string pnp = GetPnpFromInstanceName(panel.instanceName, c.sim.locale);
    const std::string key = GetDeviceKey(c.sim.crypto, pnp);
    if (keys.count(key) != 1) continue;  // a later panel of the same path rewrote the record
    Assoc& record = c.state.Devices()[key];
    FUZZ_CHECK(record["pnp"].Val().ToString() == pnp);
    FUZZ_CHECK(record["name"].Val().ToString().find('\0') == std::string::npos);
    FUZZ_CHECK(record["internal"].Val().ToBool() == (panel.brightnessClass && panel.methodsClass));
    FUZZ_CHECK(!record["active"].Val().ToBool());
    if (!panel.brightnessClass) {
      FUZZ_CHECK(!record.IsSet("brightness") && !record.IsSet("levels"));
      continue;
    }
    FUZZ_CHECK(record.IsSet("levels") == panel.levels.has_value());
    if (panel.levels) {
      std::string levelsText;
      for (size_t i = 0; i < panel.levels->size(); ++i)
        levelsText += (i > 0 ? "|" : "") + std::to_string((*panel.levels)[i]);
      FUZZ_CHECK(record["levels"].Val().ToString() == levelsText);
    }
    const int32_t min = record["min"].Val().ToInt();
    const int32_t max = record["max"].Val().ToInt();
    // WMI's levels are percentages: anything else is no level.
    std::vector<int32_t> levels;
    if (panel.levels) {
      std::copy_if(panel.levels->begin(), panel.levels->end(), std::back_inserter(levels),
                   [](int32_t level) { return level >= 0 && level <= 100; });
    }
    // A current value outside the range counts as its nearest end.
    FUZZ_CHECK(record["brightness"].Val().ToInt() == std::clamp(panel.brightness, min, max));
    if (levels.size() < kMinLevelsForOwnRange) {
      FUZZ_CHECK(min == 0 && max == 100);
      FUZZ_CHECK(!record.IsSet("level"));
      continue;
    }
    FUZZ_CHECK(min == *std::min_element(levels.begin(), levels.end()));
    FUZZ_CHECK(max == *std::max_element(levels.begin(), levels.end()));
    const std::set<int32_t> distinct(levels.begin(), levels.end());
    FUZZ_CHECK(record["level"].Count() == static_cast<int>(distinct.size()));
    for (int32_t level : distinct)
      FUZZ_CHECK(record["level"].IsSet(level));
  }
}

// A WMI array value of one to three dimensions with small extents and any lower bounds, its items
// in row-major order as the backend delivers them.
void CheckArrayText(FuzzedDataProvider& input) {
  VariantArray array;
  const size_t dims = input.ConsumeIntegralInRange<size_t>(1, kMaxArrayDims);
  size_t count = 1;
  for (size_t d = 0; d < dims; ++d) {
    const size_t extent = input.ConsumeIntegralInRange<size_t>(0, kMaxArrayExtent);
    const int32_t low = input.ConsumeIntegralInRange<int32_t>(
        std::numeric_limits<int32_t>::min() + 1,  // an empty dimension ends one below its start
        std::numeric_limits<int32_t>::max() - static_cast<int32_t>(kMaxArrayExtent));
    array.bounds.emplace_back(low, low + static_cast<int32_t>(extent) - 1);
    count *= extent;
  }
  for (size_t i = 0; i < count; ++i)
    array.items.emplace_back(input.ConsumeIntegral<int32_t>());
  array.elementType = varInteger;
  const char delimiter = input.PickValueInArray({'\0', ',', ';'});
  const char lineDelimiter = input.PickValueInArray({'\0', '\r', '\n'});
  const std::string text = VarArrayToStr(Variant(array), delimiter, lineDelimiter);

  // A character 0 stands for the bar.
  const char item = delimiter == '\0' ? '|' : delimiter;
  const char line = lineDelimiter == '\0' ? '|' : lineDelimiter;
  const auto join = [&](size_t first, size_t n) {
    std::string joined;
    for (size_t i = first; i < first + n; ++i)
      joined += (i > first ? std::string(1, item) : "") + array.items[i].ToString();
    return joined;
  };
  std::string expected;
  if (dims == 1) {
    expected = join(0, count);
  } else if (dims == 2) {
    const size_t rows = static_cast<size_t>(array.bounds[0].second - array.bounds[0].first + 1);
    const size_t columns = static_cast<size_t>(array.bounds[1].second - array.bounds[1].first + 1);
    for (size_t r = 0; columns > 0 && r < rows; ++r)
      expected += line + join(r * columns, columns);
  } else {
    expected = "Array Dim=" + std::to_string(dims);
  }
  FUZZ_CHECK(text == expected);
}

}  // namespace
}  // namespace dimwell::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dimwell;
  FuzzedDataProvider input(data, size);
  const std::string deviceId = input.ConsumeRandomLengthString(96);
  const std::string instanceName = input.ConsumeRandomLengthString(96);
  fuzz::CheckInterfaceName(deviceId);
  {
    fuzz::SimContext c;
    fuzz::CheckInstanceName(c, instanceName);
    fuzz::CheckInstanceName(c, deviceId);
  }
  fuzz::CheckBothRoutes(input);
  fuzz::CheckDisplayDiscovery(input);
  fuzz::CheckArrayText(input);
  return 0;
}
