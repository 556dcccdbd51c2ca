// The settings read at start-up. The input lays out the registry (the program's values and the
// autostart value, each of any type and content, keys that exist, are missing or refuse to open)
// and a device table; LoadSettingsBeforeDiscovery and LoadSettingsAfterDiscovery then run as at
// start-up, and the settings window shows what they read. Every setting lands within its limits and
// as the stored value says: the flags by presence, the step only when it is a whole number from 1
// to the limit, the active device only when it was discovered and is active, list selections only
// on an entry that matches, and nothing but the two documented failures logged.
#include <fuzzer/FuzzedDataProvider.h>

#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/str_utils.h"
#include "core/utils.h"
#include "devices/device_table.h"
#include "settings/settings.h"
#include "settings/settings_form.h"
#include "settings/settings_handlers.h"
#include "settings/settings_store.h"
#include "support/fuzz_check.h"
#include "support/sim_context.h"
#include "tray/text_tray_icon.h"
#include "ui/color_dialog.h"
#include "windows/settings_registry_store.h"

namespace dimwell::fuzz {
namespace {

using platform::RegistryValue;

constexpr const char* kPnpPaths[] = {"DISPLAY\\SDC4142\\4&2f1a3b5c&0&UID265988",
                                     "DISPLAY\\DEL41A8\\5&1c2d3e4f&0&UID4352", ""};
constexpr int kDefaultStepEntry = 1;  // "5%"
constexpr int kDefaultFontEntry = 0;  // "Tahoma"

struct Device {
  std::string key;
  bool active;
};

// A stored value: its type and content as the input chooses, or none.
std::optional<RegistryValue> RandomValue(FuzzedDataProvider& input,
                                         const std::vector<std::string>& likelyTexts) {
  if (!input.ConsumeBool()) return std::nullopt;
  RegistryValue value;
  value.type = input.PickValueInArray({RegistryValue::Type::Text, RegistryValue::Type::ExpandText,
                                       RegistryValue::Type::DWord, RegistryValue::Type::QWord,
                                       RegistryValue::Type::Binary, RegistryValue::Type::MultiText,
                                       RegistryValue::Type::Other});
  value.number = input.ConsumeIntegral<uint64_t>();
  if (!likelyTexts.empty() && input.ConsumeBool()) {
    value.text = likelyTexts[input.ConsumeIntegralInRange<size_t>(0, likelyTexts.size() - 1)];
  } else {
    value.text = input.ConsumeRandomLengthString(16);
  }
  return value;
}

std::optional<std::string> TextOf(const std::optional<RegistryValue>& value) {
  if (!value || (value->type != RegistryValue::Type::Text &&
                 value->type != RegistryValue::Type::ExpandText)) {
    return std::nullopt;
  }
  return value->text;
}

// The step as its contract reads: decimal digits only, a whole number from 1 to the limit.
std::optional<int> ReferenceStep(const std::string& text) {
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
  }
  const size_t first = text.find_first_not_of('0');
  if (first == std::string::npos || text.size() - first > 3) return std::nullopt;
  const int step = std::stoi(text.substr(first));
  if (step < 1 || step > kMaxStep) return std::nullopt;
  return step;
}

// The entry of `list` that equals `text` ignoring case, or -1.
int MatchingEntry(const ui::ComboBox& list, const std::string& text,
                  const platform::LocaleRules& locale) {
  const auto& items = list.Items();
  for (size_t i = 0; i < items.size(); ++i) {
    if (SameTextIgnoringCase(items[i], text, locale)) return static_cast<int>(i);
  }
  return -1;
}

void CheckSelection(const ui::ComboBox& list) {
  FUZZ_CHECK(list.ItemIndex() >= -1 && list.ItemIndex() < static_cast<int>(list.Items().size()));
}

}  // namespace
}  // namespace dimwell::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dimwell;
  using platform::RegistryValue;
  FuzzedDataProvider input(data, size);

  fuzz::SimContext c;
  c.sim.system.architecture =
      input.ConsumeBool() ? platform::Architecture::X64 : platform::Architecture::X86;
  const platform::LocaleRules& locale = c.sim.locale;

  // The device table discovery left.
  std::vector<fuzz::Device> devices;
  for (const char* pnp : fuzz::kPnpPaths) {
    if (!input.ConsumeBool()) continue;
    const fuzz::Device device{GetDeviceKey(c.sim.crypto, pnp), input.ConsumeBool()};
    c.state.Devices()[device.key]["active"] = device.active;
    devices.push_back(device);
  }
  std::vector<std::string> keys;
  for (const fuzz::Device& device : devices) {
    keys.push_back(device.key);
    keys.push_back(UpperCase(device.key, locale));
  }

  // The registry: the program's key and the Run key, each missing, present or refusing to open.
  const std::string command = AutorunCommand(c.sim.system);
  const std::vector<std::string> likely[] = {
      {},
      {},
      {},
      {},  // the flags: content never read
      {"FFFFFF", "00ff7f", "1000000", "FFFFFFFF", "GG0000", ""},
      {"1", "5", "7", "50", "100", "101", "0", "-5", "50%", "05", " 5", "2147483648"},
      {"System (auto)", "Русский", "РУССКИЙ", "Українська", "english", "Deutsch"},
      {"Tahoma", "ARIAL", "trebuchet ms", "Verdana"},
      keys,
  };
  const std::string_view names[] = {kSyncValue, kTrackValue, kModelValue, kHideValue,  kColorValue,
                                    kStepValue, kLangValue,  kFontValue,  kActMonValue};
  std::optional<RegistryValue> stored[std::size(names)];
  const bool programKey = input.ConsumeBool();
  const bool programKeyRefused = programKey && input.ConsumeIntegralInRange(0, 7) == 0;
  if (programKey) {
    c.sim.registry.OpenKey(kSettingsKey, platform::RegistryAccess::Write, true);
    for (size_t i = 0; i < std::size(names); ++i) {
      stored[i] = fuzz::RandomValue(input, likely[i]);
      if (stored[i]) c.sim.registry.SetValue(kSettingsKey, names[i], *stored[i]);
    }
    if (programKeyRefused) c.sim.registry.RefuseOpen(kSettingsKey);
  }
  const bool runKey = input.ConsumeBool();
  const bool runKeyRefused = runKey && input.ConsumeIntegralInRange(0, 7) == 0;
  std::optional<RegistryValue> autorun;
  if (runKey) {
    c.sim.registry.OpenKey(kRunKey, platform::RegistryAccess::Write, true);
    autorun = fuzz::RandomValue(input, {command, UpperCase(command, locale), "\"C:\\x.exe\""});
    if (autorun) c.sim.registry.SetValue(kRunKey, kAutorunValue, *autorun);
    if (runKeyRefused) c.sim.registry.RefuseOpen(kRunKey);
  }

  RegistrySettingsStore store(c.sim.registry, c.sim.system);
  Settings settings;
  SettingsForm form;
  TextTrayIcon icon(c.sim.tray, c.sim.loop, c.sim.text);
  ui::ColorDialog colorDialog(c.sim.colorDialog);
  SettingsHandlers window(c.ctx, form, settings, store, icon, colorDialog, [] {});
  LoadSettingsBeforeDiscovery(c.ctx, store, settings);
  LoadSettingsAfterDiscovery(c.ctx, store, settings);
  window.ShowSettings();

  const auto present = [&](size_t i) { return programKey && !programKeyRefused && stored[i]; };
  const auto text = [&](size_t i) {
    return programKey && !programKeyRefused ? fuzz::TextOf(stored[i]) : std::nullopt;
  };
  // The flags, by presence alone.
  FUZZ_CHECK(form.syncBox.Checked() == bool(present(0)));
  FUZZ_CHECK(form.trackBox.Checked() == bool(present(1)));
  FUZZ_CHECK(form.modelNamesBox.Checked() == bool(present(2)));
  FUZZ_CHECK(form.hideInactiveBox.Checked() == bool(present(3)));
  // Autostart: the exact command only.
  FUZZ_CHECK(form.autostartBox.Checked() ==
             (runKey && !runKeyRefused && fuzz::TextOf(autorun) == command));

  // The colour as typed.
  const std::optional<std::string> color = text(4);
  FUZZ_CHECK(settings.colorText == color.value_or(Settings{}.colorText));
  FUZZ_CHECK(form.colorEdit.Text() == settings.colorText);

  // The step: within its limits, and the stored one only when it is valid.
  const std::optional<std::string> stepText = text(5);
  const std::optional<int> step = stepText ? fuzz::ReferenceStep(*stepText) : std::nullopt;
  FUZZ_CHECK(settings.step >= 1 && settings.step <= kMaxStep);
  FUZZ_CHECK(settings.step == step.value_or(Settings{}.step));
  fuzz::CheckSelection(form.stepList);
  FUZZ_CHECK(form.stepList.ItemIndex() ==
             (step ? fuzz::MatchingEntry(form.stepList, std::to_string(*step) + "%", locale)
                   : fuzz::kDefaultStepEntry));
  if (form.stepList.ItemIndex() >= 0) {
    FUZZ_CHECK(form.stepList.Text() == std::to_string(settings.step) + "%");
  }

  // The lists: the matching entry, none when nothing matches, the design entry when nothing is
  // stored.
  const auto checkList = [&](const ui::ComboBox& list, const std::optional<std::string>& stored,
                             int designEntry) {
    fuzz::CheckSelection(list);
    FUZZ_CHECK(list.ItemIndex() ==
               (stored ? fuzz::MatchingEntry(list, *stored, locale) : designEntry));
  };
  checkList(form.languageList, text(6), 0);
  checkList(form.fontList, text(7), fuzz::kDefaultFontEntry);

  // The active device: only a discovered, active one, named exactly.
  const std::optional<std::string> actMon = text(8);
  bool expectActive = false;
  for (const fuzz::Device& device : devices)
    expectActive |= actMon && device.key == *actMon && device.active;
  FUZZ_CHECK(c.state.activeKey == (expectActive ? *actMon : std::string()));
  // Reading the settings adds no device record.
  FUZZ_CHECK(!c.state.HasDevices() ||
             c.state.Devices().Count() == static_cast<int>(devices.size()));

  // Only the two failures of opening a key are logged, and only when one refused.
  const size_t expectedEntries = (programKeyRefused ? 2 : 0) + (runKeyRefused ? 1 : 0);
  FUZZ_CHECK(c.log.Entries().size() == expectedEntries);
  return 0;
}
