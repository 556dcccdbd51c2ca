#include "settings/settings_handlers.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

#include "core/str_utils.h"
#include "core/utils.h"
#include "devices/device_record.h"

namespace dimwell {
namespace {

// The tray number's text read as an integer is 100. With an active device the text is always a
// number; any other text gets the two-digit height like every number below 100.
bool ReadsAsOneHundred(const std::string& text) {
  constexpr int kThreeDigitValue = 100;
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && stop == end && value == kThreeDigitValue;
}

void Select(ui::ComboBox& list, std::string_view text) {
  const auto& items = list.Items();
  const auto match = std::find(items.begin(), items.end(), text);
  list.SetItemIndex(match == items.end() ? -1 : static_cast<int>(match - items.begin()));
}

}  // namespace

bool SettingsHandlers::ShowsNumber() const {
  return UsableActiveDevice(ctx_.state).has_value();
}

void SettingsHandlers::ShowSettings() {
  showing_ = true;
  form_.autostartBox.SetChecked(settings_.autostart);
  form_.syncBox.SetChecked(settings_.sync);
  form_.trackBox.SetChecked(settings_.track);
  form_.modelNamesBox.SetChecked(settings_.modelNames);
  form_.hideInactiveBox.SetChecked(settings_.hideInactive);
  form_.invertWheelBox.SetChecked(settings_.invertWheel);
  form_.colorEdit.SetText(settings_.colorText);
  Select(form_.fontList, settings_.font);
  Select(form_.stepList, std::to_string(settings_.step) + "%");
  Select(form_.languageList, settings_.language);
  showing_ = false;
}

void SettingsHandlers::Save(SettingName name) {
  store_.Save(name, settings_, [this](const std::string& entry) { ctx_.log.Write(entry); });
}

void SettingsHandlers::ToggleFlag(const ui::CheckBox& box, SettingName name) {
  if (!Acts()) return;
  *Flag(settings_, name) = box.Checked();
  Save(name);
}

void SettingsHandlers::OnAutostartToggled() {
  if (!Acts()) return;
  settings_.autostart = form_.autostartBox.Checked();
  Save(SettingName::Autostart);
}

void SettingsHandlers::OnSyncToggled() {
  ToggleFlag(form_.syncBox, SettingName::Sync);
}

void SettingsHandlers::OnTrackToggled() {
  ToggleFlag(form_.trackBox, SettingName::Track);
}

void SettingsHandlers::OnModelNamesToggled() {
  ToggleFlag(form_.modelNamesBox, SettingName::ModelNames);
}

void SettingsHandlers::OnHideInactiveToggled() {
  ToggleFlag(form_.hideInactiveBox, SettingName::HideInactive);
}

void SettingsHandlers::OnInvertWheelToggled() {
  ToggleFlag(form_.invertWheelBox, SettingName::InvertWheel);
}

void SettingsHandlers::OnColorEdited() {
  if (!Acts()) return;
  settings_.colorText = form_.colorEdit.Text();
  // A text that does not parse gives -1, which the tray draws in white.
  const ColorValue color = HexToColor(settings_.colorText);
  colorDialog_.SetColor(color);
  if (ShowsNumber()) icon_.Font().SetColor(color);
  Save(SettingName::ColorText);
}

void SettingsHandlers::OnColorButtonClicked() {
  if (!Acts()) return;
  colorDialog_.SetColor(HexToColor(settings_.colorText));
  // After Cancel the dialog keeps the starting colour, so the text is only normalised (and an
  // unreadable one becomes FFFFFF); a real change runs OnColorEdited, which applies and stores it.
  colorDialog_.Execute();
  form_.colorEdit.SetText(ColorToHex(colorDialog_.Color()));
}

void SettingsHandlers::OnStepChosen() {
  if (!Acts()) return;
  const std::optional<int> step = ParseStep(ReplaceText(
      form_.stepList.Text(), "%", "", rfReplaceAll | rfIgnoreCase, ctx_.platform.locale));
  // Every entry is a step; only a list without a selection has none to take.
  if (!step) return;
  // The step changes only together with its stored value, so a refused save leaves both as they
  // were.
  Settings changed = settings_;
  changed.step = *step;
  if (store_.Save(SettingName::Step, changed,
                  [this](const std::string& entry) { ctx_.log.Write(entry); })) {
    settings_.step = *step;
  }
}

void SettingsHandlers::OnLanguageChosen() {
  if (!Acts()) return;
  settings_.language = form_.languageList.Text();
  Save(SettingName::Language);
}

void SettingsHandlers::OnFontChosen() {
  if (!Acts()) return;
  settings_.font = form_.fontList.Text();
  Save(SettingName::Font);
  // The face applies at once whether or not it could be stored.
  if (!ShowsNumber()) return;
  refreshFont_();
  const AppState& state = ctx_.state;
  icon_.Font().SetHeight(ReadsAsOneHundred(icon_.Text()) ? state.heightForThreeDigits
                                                         : state.heightForTwoDigits);
}

}  // namespace dimwell
