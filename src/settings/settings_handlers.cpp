#include "settings/settings_handlers.h"

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

#include "core/str_utils.h"
#include "core/utils.h"
#include "devices/device_record.h"
#include "settings/settings_store.h"

namespace dimwell {
namespace {

// A check box whose setting is a flag by presence in the program's key.
struct FlagOption {
  ui::TCheckBox SettingsForm::*box;
  std::string_view value;
  const char* writeFailure;
};

constexpr FlagOption kSyncOption{&SettingsForm::CheckBox2, kSyncValue,
                                 "] ERROR! Writing the sync value to the registry failed."};
constexpr FlagOption kTrackOption{&SettingsForm::CheckBox3, kTrackValue,
                                  "] ERROR! Writing the track value to the registry failed."};
constexpr FlagOption kModelOption{&SettingsForm::CheckBox4, kModelValue,
                                  "] ERROR! Writing the model value to the registry failed."};
constexpr FlagOption kHideOption{&SettingsForm::CheckBox5, kHideValue,
                                 "] ERROR! Writing the hide value to the registry failed."};
constexpr FlagOption kInvertOption{&SettingsForm::CheckBox6, kInvertValue,
                                   "] ERROR! Writing the invert value to the registry failed."};

constexpr const char* kAutorunWriteFailure =
    "] ERROR! Writing the autorun value to the registry failed.";
constexpr const char* kColorWriteFailure =
    "] ERROR! Writing the color value to the registry failed.";
constexpr const char* kStepWriteFailure = "] ERROR! Writing the step value to the registry failed.";
constexpr const char* kLangWriteFailure = "] ERROR! Writing the lang value to the registry failed.";
constexpr const char* kFontWriteFailure = "] ERROR! Writing the font value to the registry failed.";

// Opens `path` for writing, creating it when missing, and lets `write` change it. Logs `failure`
// when the key cannot be opened or `write` reports a failed write.
template <typename Write>
void WriteSetting(const Context& ctx, std::string_view path, const char* failure, Write write) {
  auto key = ctx.platform.registry.OpenKey(path, platform::RegistryAccess::Write, true);
  if (!key || !write(*key)) LogRegistryFailure(ctx, failure);
}

// The value `name` holds `text` while `on` and is absent otherwise (deleting an absent value
// succeeds).
bool WritePresence(platform::RegistryKey& key, std::string_view name, bool on,
                   std::string_view text) {
  return on ? key.WriteText(name, text) : key.DeleteValue(name);
}

void WriteFlag(const Context& ctx, const SettingsForm& form, const FlagOption& option) {
  if (!SettingsMayAct(ctx.state)) return;
  const bool on = (form.*option.box).Checked();
  WriteSetting(ctx, kSettingsKey, option.writeFailure, [&](platform::RegistryKey& key) {
    return WritePresence(key, option.value, on, "");
  });
}

// The tray number's text read as an integer is 100. With an active device the text is always a
// number; any other text gets the two-digit height like every number below 100.
bool ReadsAsOneHundred(const std::string& text) {
  constexpr int kThreeDigitValue = 100;
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && stop == end && value == kThreeDigitValue;
}

}  // namespace

bool SettingsHandlers::ShowsNumber() const {
  return UsableActiveDevice(ctx_.state).has_value();
}

void SettingsHandlers::CheckBox1Click() {
  if (!SettingsMayAct(ctx_.state)) return;
  const bool on = form_.CheckBox1.Checked();
  WriteSetting(ctx_, kRunKey, kAutorunWriteFailure, [&](platform::RegistryKey& key) {
    return WritePresence(key, kAutorunValue, on, AutorunCommand(ctx_.platform.system));
  });
}

void SettingsHandlers::CheckBox2Click() {
  WriteFlag(ctx_, form_, kSyncOption);
}

void SettingsHandlers::CheckBox3Click() {
  WriteFlag(ctx_, form_, kTrackOption);
}

void SettingsHandlers::CheckBox4Click() {
  WriteFlag(ctx_, form_, kModelOption);
}

void SettingsHandlers::CheckBox5Click() {
  WriteFlag(ctx_, form_, kHideOption);
}

void SettingsHandlers::CheckBox6Click() {
  WriteFlag(ctx_, form_, kInvertOption);
}

void SettingsHandlers::Edit1Change() {
  if (!SettingsMayAct(ctx_.state)) return;
  const std::string text = form_.Edit1.Text();
  // A text that does not parse gives -1, which the tray draws in white.
  const TColor color = HexToColor(text);
  colorDialog_.SetColor(color);
  if (ShowsNumber()) icon_.Font().SetColor(color);
  WriteSetting(ctx_, kSettingsKey, kColorWriteFailure,
               [&](platform::RegistryKey& key) { return key.WriteText(kColorValue, text); });
}

void SettingsHandlers::Button1Click() {
  if (!SettingsMayAct(ctx_.state)) return;
  colorDialog_.SetColor(HexToColor(form_.Edit1.Text()));
  // After Cancel the dialog keeps the starting colour, so the text is only normalised (and an
  // unreadable one becomes FFFFFF); a real change runs Edit1Change, which applies and stores it.
  colorDialog_.Execute();
  form_.Edit1.SetText(ColorToHex(colorDialog_.Color()));
}

void SettingsHandlers::ComboBox1Change() {
  if (!SettingsMayAct(ctx_.state)) return;
  // The step changes only together with its stored value, so a refused key leaves both as they
  // were.
  WriteSetting(ctx_, kSettingsKey, kStepWriteFailure, [this](platform::RegistryKey& key) {
    const std::optional<int> step = ParseStep(ReplaceText(
        form_.ComboBox1.Text(), "%", "", rfReplaceAll | rfIgnoreCase, ctx_.platform.locale));
    // Every entry is a step; only a list without a selection has none to take.
    if (!step) return true;
    ctx_.state.Step = *step;
    return key.WriteText(kStepValue, std::to_string(*step));
  });
}

void SettingsHandlers::ComboBox2Change() {
  if (!SettingsMayAct(ctx_.state)) return;
  WriteSetting(ctx_, kSettingsKey, kLangWriteFailure, [this](platform::RegistryKey& key) {
    return key.WriteText(kLangValue, form_.ComboBox2.Text());
  });
}

void SettingsHandlers::ComboBox3Change() {
  if (!SettingsMayAct(ctx_.state)) return;
  WriteSetting(ctx_, kSettingsKey, kFontWriteFailure, [this](platform::RegistryKey& key) {
    return key.WriteText(kFontValue, form_.ComboBox3.Text());
  });
  // The face applies at once whether or not it could be stored.
  if (!ShowsNumber()) return;
  rend_();
  const AppState& state = ctx_.state;
  icon_.Font().SetHeight(ReadsAsOneHundred(icon_.Text()) ? state.HeightFor100
                                                         : state.HeightForTwoDigits);
}

}  // namespace dimwell
