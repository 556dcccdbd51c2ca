// The settings window's layout: every control with its place and size at 96 DPI and its design
// value. Texts that depend on the language are set at start-up.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings.h"

#include "ui/controls.h"
#include "ui/form.h"

namespace dimwell {

inline constexpr int kFormClientWidth = 710;
inline constexpr int kFormClientHeight = 375;
inline constexpr const char* kFormFontName = "Segoe UI";
inline constexpr int kFormFontHeight = -12;  // 9 points at 96 DPI
inline constexpr const char* kIconFontName = "Font Awesome 5 Free Solid";
// The colour button's picture: a private-use character of the icon font (a palette).
inline constexpr const char* kColorButtonGlyph = "\xEF\x87\xBB";  // U+F1FB

// The entries of a list as the window offers them.
template <size_t N>
std::vector<std::string> ListItems(const std::array<const char*, N>& names) {
  return {names.begin(), names.end()};
}

// The entry of `names` spelt exactly `text`; -1: none.
template <size_t N>
int ListIndex(const std::array<const char*, N>& names, std::string_view text) {
  for (size_t i = 0; i < N; ++i) {
    if (text == names[i]) return static_cast<int>(i);
  }
  return -1;
}

// The controls show the defaults of Settings{} until start-up shows the stored settings
// (ShowSettings in settings_handlers.h).
struct SettingsForm {
  ui::Form window;

  ui::GroupBox settingsGroup{"settingsGroup", {15, 10, 280, 350}};
  ui::CheckBox autostartBox{"autostartBox", {15, 27, 256, 17}, &settingsGroup};
  ui::CheckBox syncBox{"syncBox", {15, 47, 256, 17}, &settingsGroup};
  ui::CheckBox trackBox{"trackBox", {15, 67, 256, 17}, &settingsGroup};
  ui::CheckBox modelNamesBox{"modelNamesBox", {15, 87, 256, 17}, &settingsGroup};
  ui::CheckBox hideInactiveBox{"hideInactiveBox", {15, 107, 256, 17}, &settingsGroup};
  ui::CheckBox invertWheelBox{"invertWheelBox", {15, 127, 256, 17}, &settingsGroup};
  ui::Label colorLabel{"colorLabel", {15, 159, 0, 0}, &settingsGroup};
  ui::Edit colorEdit{"colorEdit", {15, 178, 78, 23}, &settingsGroup, Settings{}.colorText};
  ui::Button colorButton{"colorButton", {100, 177, 30, 25}, &settingsGroup};
  ui::Label fontLabel{"fontLabel", {148, 159, 0, 0}, &settingsGroup};
  ui::ComboBox fontList{"fontList",
                        {148, 178, 115, 23},
                        &settingsGroup,
                        ListItems(kFontNames),
                        ListIndex(kFontNames, Settings{}.font)};
  ui::Label stepLabel{"stepLabel", {15, 214, 0, 0}, &settingsGroup};
  ui::ComboBox stepList{"stepList",
                        {15, 232, 115, 23},
                        &settingsGroup,
                        ListItems(kStepNames),
                        ListIndex(kStepNames, std::to_string(Settings{}.step) + "%")};
  ui::Label languageLabel{"languageLabel", {148, 215, 0, 0}, &settingsGroup};
  ui::ComboBox languageList{"languageList",
                            {148, 232, 115, 23},
                            &settingsGroup,
                            ListItems(kLanguageNames),
                            ListIndex(kLanguageNames, Settings{}.language)};
  ui::Label promotionLabel{"promotionLabel", {15, 272, 248, 65}, &settingsGroup, true};
  // Measuring surface of the tray number's font sizing; never shows text.
  ui::Label measureLabel{"measureLabel", {272, 8, 4, 14}, &settingsGroup};

  ui::PageControl infoTabs{"infoTabs", {311, 15, 385, 345}};
  ui::TabSheet docTab{"docTab", {}, &infoTabs};
  ui::TabSheet serviceTab{"serviceTab", {}, &infoTabs};
  ui::HtmlViewer docViewer{"docViewer", {}, &docTab};
  ui::Memo serviceLog{"serviceLog", {}, &serviceTab};

  SettingsForm() {
    colorButton.SetFont({kIconFontName, kFormFontHeight});
    colorButton.SetCaption(kColorButtonGlyph);
    measureLabel.SetFont({"Tahoma", kFormFontHeight});
  }
};

}  // namespace dimwell
