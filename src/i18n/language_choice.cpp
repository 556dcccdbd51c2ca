#include "i18n/language_choice.h"

#include <string>
#include <string_view>
#include <utility>

#include "core/str_utils.h"
#include "core/utils.h"
#include "i18n/interface_texts.h"

namespace dimwell {
namespace {

// The language list's entry that defers to the system's interface language.
constexpr std::string_view kSystemLanguageEntry = "System (auto)";

// The viewer takes its default font size in points; the window's font is given as a pixel height
// at the design resolution.
constexpr int kDesignDpi = 96;
constexpr int kPointsPerInch = 72;
constexpr int kFormFontPoints = -kFormFontHeight * kPointsPerInch / kDesignDpi;

// The product line of the promotion label: the program's name, untranslated, followed by its
// version. Kept to one short line: the label has room for five lines of the window font, and the
// invitation takes up to three.
constexpr std::string_view kAttribution = "Dimwell";
constexpr std::string_view kParagraphBreak = "\r\n\r\n";
constexpr std::string_view kVersionPrefix = " v";

struct LanguageMarker {
  std::string_view text;
  Language language;
};

// Tested in this order, so a name that carries both a Russian and a Ukrainian marker is Russian.
// The system may write its language name in its own language or in English.
constexpr LanguageMarker kMarkers[] = {
    {"русский", Language::Russian},      {"russian", Language::Russian},
    {"украинский", Language::Ukrainian}, {"українська", Language::Ukrainian},
    {"ukrainian", Language::Ukrainian},
};

Language ChooseLanguage(std::string_view name, const platform::LocaleRules& locale) {
  // Both sides upper-cased alike, so the byte search ignores case in Cyrillic and Latin letters.
  const std::string upperName = UpperCase(name, locale);
  for (const LanguageMarker& marker : kMarkers) {
    if (upperName.find(UpperCase(marker.text, locale)) != std::string::npos) return marker.language;
  }
  return Language::English;
}

void SetControlTexts(SettingsForm& form, const InterfaceTexts& texts) {
  const std::pair<ui::Control*, std::string_view> captions[] = {
      {&form.docTab, texts.documentationTab},
      {&form.serviceTab, texts.serviceInformationTab},
      {&form.settingsGroup, texts.settingsFrame},
      {&form.autostartBox, texts.autostartOption},
      {&form.syncBox, texts.synchronizeOption},
      {&form.trackBox, texts.trackOption},
      {&form.modelNamesBox, texts.modelOption},
      {&form.hideInactiveBox, texts.hideOption},
      {&form.invertWheelBox, texts.invertOption},
      {&form.colorLabel, texts.colorCaption},
      {&form.fontLabel, texts.fontCaption},
      {&form.colorButton,
       kColorButtonGlyph},  // a picture in the icon font, the same in every language
      {&form.stepLabel, texts.stepCaption},
      {&form.languageLabel, texts.languageCaption},
  };
  for (const auto& [control, caption] : captions)
    control->SetCaption(std::string(caption));
}

std::string PromotionText(const InterfaceTexts& texts, std::string_view version) {
  std::string text(texts.invitation);
  text += kParagraphBreak;
  text += kAttribution;
  text += kVersionPrefix;
  text += version;
  return text;
}

void SetMenuWords(Assoc& store, const MenuWords& words) {
  Assoc& lang = store["lang"];
  lang["settings"] = words.settings;
  lang["restart"] = words.restart;
  lang["exit"] = words.exit;
  lang["monitor"] = words.monitor;
  lang["display"] = words.display;
}

}  // namespace

void ChooseLanguage(const Context& ctx, SettingsForm& form) {
  platform::SystemInfo& system = ctx.platform.system;
  const std::string entry = form.languageList.Text();
  const std::string name = entry != kSystemLanguageEntry ? entry : UILanguageName(system);

  form.docViewer.SetDefFont(kFormFontName, kFormFontPoints);
  const InterfaceTexts& texts =
      InterfaceTextsFor(ChooseLanguage(name, ctx.platform.locale), system.Family());
  form.docViewer.LoadFromString(texts.documentation());
  SetControlTexts(form, texts);
  form.promotionLabel.SetCaption(
      PromotionText(texts, FileVersionText(system, system.ExecutablePath())));
  SetMenuWords(*ctx.state.store, texts.menu);
}

}  // namespace dimwell
