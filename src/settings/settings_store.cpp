#include "settings/settings_store.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>

#include "core/str_utils.h"
#include "core/utils.h"
#include "devices/device_record.h"

namespace dimwell {
namespace {

constexpr const char* kSettingsReadFailure =
    "] ERROR! Getting setting values from the registry failed.";
constexpr const char* kAutorunReadFailure =
    "] ERROR! Getting the autorun value from the registry failed.";

// `path` opened for reading; null when it does not exist (no error: nothing was stored yet) or
// cannot be opened (logged as `failureEntry`).
std::unique_ptr<platform::RegistryKey> OpenExistingForReading(const Context& ctx,
                                                              std::string_view path,
                                                              const char* failureEntry) {
  constexpr platform::RegistryAccess kAccess = platform::RegistryAccess::Read;
  if (!ctx.platform.registry.KeyExists(path, kAccess)) return nullptr;
  auto key = ctx.platform.registry.OpenKey(path, kAccess, false);
  if (!key) LogRegistryFailure(ctx, failureEntry);
  return key;
}

// The content of a text value. A value of another type was not written by the program and has no
// meaningful text, so it counts as absent.
std::optional<std::string> ReadText(platform::RegistryKey& key, std::string_view name) {
  const std::optional<platform::RegistryValue> value = key.Read(name);
  if (!value || (value->type != platform::RegistryValue::Type::Text &&
                 value->type != platform::RegistryValue::Type::ExpandText)) {
    return std::nullopt;
  }
  return value->text;
}

// Selects the entry equal to `text` ignoring case; no entry when none is.
void SelectEntry(ui::TComboBox& list, std::string_view text, const platform::LocaleRules& locale) {
  const auto& items = list.Items();
  const auto match = std::find_if(items.begin(), items.end(), [&](const std::string& item) {
    return SameTextIgnoringCase(item, text, locale);
  });
  list.SetItemIndex(match == items.end() ? -1 : static_cast<int>(match - items.begin()));
}

void ReadAutorun(const Context& ctx, SettingsForm& form) {
  auto key = OpenExistingForReading(ctx, kRunKey, kAutorunReadFailure);
  if (!key) return;
  // Exact comparison: a value left by a moved executable, or spelt in other case, reads as off
  // and stays until the user toggles the box.
  form.CheckBox1.SetChecked(ReadText(*key, kAutorunValue) == AutorunCommand(ctx.platform.system));
}

void ReadStep(const Context& ctx, ui::TComboBox& list, const std::string& stored) {
  const std::optional<int> step = ParseStep(stored);
  if (!step) return;
  ctx.state.Step = *step;
  // A valid step the list does not offer (say 7) leaves the list without a selection.
  SelectEntry(list, stored + "%", ctx.platform.locale);
}

void ReadProgramKey(const Context& ctx, platform::RegistryKey& key, SettingsForm& form,
                    TTextTrayIcon& icon) {
  const platform::LocaleRules& locale = ctx.platform.locale;
  form.CheckBox3.SetChecked(key.ValueExists(kTrackValue));
  form.CheckBox2.SetChecked(key.ValueExists(kSyncValue));
  form.CheckBox6.SetChecked(key.ValueExists(kInvertValue));
  if (const auto actMon = ReadText(key, kActMonValue)) {
    // A device that was not discovered this time, or is not usable, is not taken: the tray menu
    // then chooses one.
    const std::optional<DeviceRecord> stored = FindDevice(ctx.state, *actMon);
    if (stored && stored->Active()) ctx.state.ActMon = *actMon;
  }
  if (const auto color = ReadText(key, kColorValue)) form.Edit1.SetText(*color);
  icon.Font().SetColor(HexToColor(form.Edit1.Text()));
  if (const auto step = ReadText(key, kStepValue)) ReadStep(ctx, form.ComboBox1, *step);
  if (const auto lang = ReadText(key, kLangValue)) SelectEntry(form.ComboBox2, *lang, locale);
}

}  // namespace

void LogRegistryFailure(const Context& ctx, std::string_view entry) {
  if (const std::optional<std::string> said = ctx.platform.registry.FailureEntry(entry))
    ctx.log.Write(*said);
}

bool SettingsMayAct(const AppState& state) {
  return !state.IsClosing() && state.Store != nullptr;
}

std::string AutorunCommand(platform::SystemInfo& system) {
  return "\"" + system.ExecutablePath() + "\"";
}

std::optional<int> ParseStep(std::string_view text) {
  int step = 0;
  const char* end = text.data() + text.size();
  // from_chars takes an optional minus and digits only; out-of-range numbers are errors.
  const auto [stop, error] = std::from_chars(text.data(), end, step);
  if (error != std::errc() || stop != end || step < 1 || step > kMaxStep) return std::nullopt;
  return step;
}

void PrereadOptions(const Context& ctx, SettingsForm& form) {
  if (!SettingsMayAct(ctx.state)) return;
  auto key = OpenExistingForReading(ctx, kSettingsKey, kSettingsReadFailure);
  if (!key) return;
  form.CheckBox4.SetChecked(key->ValueExists(kModelValue));
  form.CheckBox5.SetChecked(key->ValueExists(kHideValue));
  if (const auto font = ReadText(*key, kFontValue)) {
    SelectEntry(form.ComboBox3, *font, ctx.platform.locale);
  }
}

void readOptions(const Context& ctx, SettingsForm& form, TTextTrayIcon& icon) {
  if (!SettingsMayAct(ctx.state)) return;
  ReadAutorun(ctx, form);
  if (auto key = OpenExistingForReading(ctx, kSettingsKey, kSettingsReadFailure)) {
    ReadProgramKey(ctx, *key, form, icon);
  }
}

void SaveActMon(const Context& ctx) {
  if (!SettingsMayAct(ctx.state)) return;
  auto key = ctx.platform.registry.OpenKey(kSettingsKey, platform::RegistryAccess::Write, true);
  if (!key || !key->WriteText(kActMonValue, ctx.state.ActMon)) {
    LogRegistryFailure(ctx, "] ERROR! Writing the actmon value to the registry failed.");
  }
}

}  // namespace dimwell
