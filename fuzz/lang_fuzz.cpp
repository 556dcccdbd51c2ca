// The interface-language detection. The input is the system's interface language name and the
// stored choice of the language list; ChooseLanguage then runs as at start-up. Everything it sets
// speaks one language (the menu words, the controls, the documentation page); a marker the name
// carries decides it with Russian first; and adding a marker to a name moves the choice as the
// order of the tests says.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "core/str_utils.h"
#include "i18n/interface_texts.h"
#include "i18n/language_choice.h"
#include "settings/settings_form.h"
#include "support/fuzz_check.h"
#include "support/sim_context.h"

namespace dimwell::fuzz {
namespace {

// The system's language name is cut to this many characters before it is tested.
constexpr size_t kMaxLanguageNameLength = 100;
constexpr const char* kSystemEntry = "System (auto)";

// The language everything ChooseLanguage set speaks; fails when its outputs disagree.
Language DetectedLanguage(SimContext& c, const SettingsForm& form) {
  const Language languages[] = {Language::Russian, Language::Ukrainian, Language::English};
  for (Language language : languages) {
    const InterfaceTexts& texts = InterfaceTextsFor(language, c.sim.system.Family());
    if (form.autostartBox.Caption() != texts.autostartOption) continue;
    Assoc& lang = (*c.state.store)["lang"];
    FUZZ_CHECK(lang.Count() == 5);
    FUZZ_CHECK(lang["settings"].Val().ToString() == texts.menu.settings);
    FUZZ_CHECK(lang["restart"].Val().ToString() == texts.menu.restart);
    FUZZ_CHECK(lang["exit"].Val().ToString() == texts.menu.exit);
    FUZZ_CHECK(lang["monitor"].Val().ToString() == texts.menu.monitor);
    FUZZ_CHECK(lang["display"].Val().ToString() == texts.menu.display);
    FUZZ_CHECK(form.docViewer.Document() == texts.documentation());
    FUZZ_CHECK(form.languageLabel.Caption() == texts.languageCaption);
    FUZZ_CHECK(form.promotionLabel.Caption().starts_with(texts.invitation));
    return language;
  }
  Fail("the check box caption is in none of the languages", __FILE__, __LINE__);
}

// The language detected for a system language name and the stored list entry ("" for none).
Language Detect(const std::string& systemName, const std::string& storedEntry) {
  SimContext c;
  c.sim.system.uiLanguageName = systemName;
  SettingsForm form;
  int index = -1;  // no selection, as a stored choice that matches no entry leaves it
  for (size_t i = 0; i < form.languageList.Items().size(); ++i) {
    if (form.languageList.Items()[i] == storedEntry) index = static_cast<int>(i);
  }
  form.languageList.SetItemIndex(index);
  ChooseLanguage(c.ctx, form);
  return DetectedLanguage(c, form);
}

bool ContainsIgnoringAsciiCase(const std::string& text, std::string_view marker) {
  std::string lower = text;
  for (char& ch : lower) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return lower.find(marker) != std::string::npos;
}

size_t Characters(const std::string& text) {
  return DecodeUtf8(text).size();
}

}  // namespace
}  // namespace dimwell::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dimwell;
  FuzzedDataProvider input(data, size);
  const std::string entry = input.PickValueInArray<std::string>(
      {fuzz::kSystemEntry, "Русский", "Українська", "English", ""});
  const std::string name = input.ConsumeRemainingBytesAsString();

  const Language language = fuzz::Detect(name, entry);
  // A chosen entry decides alone; an empty selection is English.
  if (entry == "Русский") FUZZ_CHECK(language == Language::Russian);
  if (entry == "Українська") FUZZ_CHECK(language == Language::Ukrainian);
  if (entry == "English" || entry.empty()) FUZZ_CHECK(language == Language::English);
  if (entry != fuzz::kSystemEntry) return 0;

  // Only the first characters of the system's name count.
  const bool fits = fuzz::Characters(name) <= fuzz::kMaxLanguageNameLength;
  if (fits && fuzz::ContainsIgnoringAsciiCase(name, "russian")) {
    FUZZ_CHECK(language == Language::Russian);
  }
  if (fits && language != Language::Russian && fuzz::ContainsIgnoringAsciiCase(name, "ukrainian")) {
    FUZZ_CHECK(language == Language::Ukrainian);
  }
  // A marker added to a name that has room for it: Russian wins over everything, Ukrainian over
  // English.
  constexpr std::string_view kRussian = "RUSSIAN";
  constexpr std::string_view kUkrainian = "Українська";
  if (fuzz::Characters(name) + fuzz::Characters(std::string(kUkrainian)) <=
      fuzz::kMaxLanguageNameLength) {
    FUZZ_CHECK(fuzz::Detect(name + std::string(kRussian), entry) == Language::Russian);
    const Language withUkrainian = fuzz::Detect(std::string(kUkrainian) + name, entry);
    FUZZ_CHECK(withUkrainian ==
               (language == Language::Russian ? Language::Russian : Language::Ukrainian));
  }
  return 0;
}
