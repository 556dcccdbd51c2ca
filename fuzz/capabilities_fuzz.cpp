// The DDC/CI capabilities string a monitor reports. Any string: the model name read from it holds
// no NUL and comes from inside the string, and monitor discovery with the model option stores the
// string as "vcp" and the same model name as "name". A well-formed string with a model group gives
// back exactly the model written into it, whatever the group's letter case or position.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "devices/capabilities_model.h"
#include "devices/device_table.h"
#include "platform/posix/glibc_locale.h"
#include "platform/sim/sim_builders.h"
#include "support/fuzz_check.h"
#include "support/sim_context.h"
#include "ui/controls.h"
#include "windows/discovery.h"

namespace dimwell::fuzz {
namespace {

constexpr uintptr_t kMonitor = 0x10001;
constexpr uint32_t kPhysicalMonitor = 0x20001;
constexpr std::string_view kModel = "DEL41A8";
constexpr std::string_view kInstance = "5&1c2d3e4f&0&UID4352";

void CheckModelName(const std::string& capabilities, const platform::LocaleRules& locale) {
  const std::string model = ParseModelName(capabilities, locale);
  FUZZ_CHECK(model.find('\0') == std::string::npos);
  FUZZ_CHECK(model.size() <= capabilities.size());
  if (capabilities.find('(') == std::string::npos) FUZZ_CHECK(model.empty());
}

// A model name that reads back unchanged: no parentheses or NULs, no blank at either end.
std::string PlainModel(FuzzedDataProvider& input) {
  std::string model = input.ConsumeRandomLengthString(24);
  std::erase_if(model, [](char c) { return c == '(' || c == ')' || c == '\0'; });
  const size_t first = model.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "U2415";
  return model.substr(first, model.find_last_not_of(" \t\r\n") - first + 1);
}

void CheckWellFormed(FuzzedDataProvider& input, const platform::LocaleRules& locale) {
  const std::string model = PlainModel(input);
  const std::string group = input.PickValueInArray<std::string>({"model", "MODEL", "Model"});
  std::vector<std::string> groups = {"prot(monitor)", "type(lcd)", "cmds(01 02 03 07 0C F3)",
                                     "vcp(02 04 05 08 10 12 14(05 08 0B) 16 18 1A)",
                                     "mccs_ver(2.1)"};
  groups.insert(groups.begin() + input.ConsumeIntegralInRange<std::ptrdiff_t>(0, 5),
                group + "(" + model + ")");
  std::string capabilities = "(";
  for (const std::string& g : groups)
    capabilities += g;
  capabilities += ")";
  FUZZ_CHECK(ParseModelName(capabilities, locale) == model);
}

void CheckDiscovery(const std::string& capabilities) {
  sim::SimMachine machine;
  machine.desktop = {
      sim::Desktop({.handle = kMonitor,
                    .displayNumber = 1,
                    .model = kModel,
                    .instance = kInstance,
                    .physical = {{.handle = kPhysicalMonitor, .capabilities = capabilities}}})};

  SimContext c(machine);
  ui::CheckBox modelOption{"modelNamesBox"};
  modelOption.SetChecked(true);
  Discovery discovery(c.ctx, c.seams, modelOption.CheckedGetter());
  discovery.GetExternalMonitors();

  const std::string key = GetDeviceKey(c.sim.crypto, discovery.GetMonitorName(kMonitor, 0));
  FUZZ_CHECK(c.state.Devices().IsSet(key));
  Assoc& record = c.state.Devices()[key];
  FUZZ_CHECK(record["active"].Val().ToBool());
  if (capabilities.empty()) {
    // No capabilities at all: the record keeps the model code as its name.
    FUZZ_CHECK(!record.IsSet("vcp"));
    FUZZ_CHECK(record["name"].Val().ToString() == "DEL41A8");
    return;
  }
  // The reply is a C string in the system's code page.
  const std::string reply = capabilities.substr(0, capabilities.find('\0'));
  const std::string vcp = c.sim.system.AnsiToUtf8(reply);
  FUZZ_CHECK(record["vcp"].Val().ToString() == vcp);
  // A string without a model name leaves the name discovery had: here the PNP model code.
  const std::string model = ReadModelName(vcp, c.sim.locale);
  FUZZ_CHECK(record["name"].Val().ToString() == (model.empty() ? "DEL41A8" : model));
}

}  // namespace
}  // namespace dimwell::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dimwell;
  static const posix::GlibcLocale locale;
  FuzzedDataProvider input(data, size);
  const std::string capabilities = input.ConsumeRandomLengthString();
  fuzz::CheckModelName(capabilities, locale);
  fuzz::CheckDiscovery(capabilities);
  fuzz::CheckWellFormed(input, locale);
  return 0;
}
