/*
 * Checks which language ChooseLanguage picks and what it then writes into the settings window, the
 * documentation viewer and the tray menu's words. Constant tables hold the expected texts of each
 * language. A Detection sets up a simulated system and a form, Run calls ChooseLanguage on them,
 * and ExpectLanguage compares the outcome with a table. Whatever a test changes in the simulated
 * system, and any change handler it attaches, has to be in place before Run.
 */
#include "i18n/language_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "i18n/documentation.h"
#include "settings/settings_form.h"
#include "support/sim_fixture.h"

namespace dimwell {
namespace {

// Entries of the language list, in the order it shows them.
constexpr int kNoSelection = -1;
// Only this entry lets the system's language name decide; with the others, and with no selection,
// the tests expect the same result whatever that name is.
constexpr int kSystemEntry = 0;
constexpr int kRussianEntry = 1;
constexpr int kUkrainianEntry = 2;
constexpr int kEnglishEntry = 3;

// The same in all three tables, because this caption is an icon and not a word.
constexpr const char* kColorGlyph = "\xEF\x87\xBB";  // U+F1FB of the icon font
constexpr const char* kAttribution = "Dimwell";

// Everything one language shows, in the order ChooseLanguage sets it.
struct LanguageTexts {
  // Used in failure traces only; it is not compared with anything in the form.
  const char* language;
  // docTab, serviceTab, settingsGroup, autostartBox-5, colorLabel, fontLabel, colorButton,
  // stepLabel, languageLabel.
  std::vector<std::string> captions;
  // Store["lang"]: settings, restart, exit, monitor, display.
  std::vector<std::string> menuWords;
  // Only the start of the promotion label: a blank line, the attribution and the version follow
  // it.
  std::string invitation;
  std::string pageStart;  // the documentation page up to its first heading
};

// Captions are compared by position, so they must keep the order of the controls in
// Detection::Captions. The spaces around the settings group's caption are part of the expected
// text.
const LanguageTexts kRussian{
    "Russian",
    {"Документация", "Сервисная информация", " Настройки ",
     "Запускать вместе с Windows (UAC выкл.)", "Синхронизировать яркость",
     "Отслеживать яркость (дисплеи)", "Определять модель (медленный запуск)",
     "Скрывать неактивные устройства", "Обратное направление колеса мыши", "Цвет индикатора",
     "Шрифт индикатора", kColorGlyph, "Шаг изменения", "Язык (перезапуск)"},
    {"Настройки", "Перезапустить", "Выход", "Монитор", "Дисплей"},
    "Понравилась программа? Расскажите о ней в соцсетях, покажите друзьям и коллегам.",
    "<!DOCTYPE html><html><body><b>Общая информация</b><br><br>",
};

const LanguageTexts kUkrainian{
    "Ukrainian",
    {"Документація", "Сервісна інформація", " Налаштування ",
     "Запускати разом з Windows (UAC выкл.)", "Сінхроніровать яскравість",
     "Відстежувати яскравість (тільки дисплеї)", "Визначати модель (повільний запуск)",
     "Приховувати неактивні пристрої", "Зворотний напрямок коліщатка миші", "Колір індикатора",
     "Шрифт індикатора", kColorGlyph, "Крок зміни", "Мова (перезапуск)"},
    {"Налаштування", "Перезапустити", "Вихід", "Монітор", "Дисплей"},
    "Сподобалася програма? Розкажіть про неї в соцмережах, покажіть друзям і колегам.",
    "<!DOCTYPE html><html><body><b>Загальна інформація</b><br><br>",
};

// Also the expected outcome when nothing else matches: a German or empty system language name, or
// a list without a selection.
const LanguageTexts kEnglish{
    "English",
    {"Documentation", "Service information", " Settings ", "Run at Windows startup (UAC off)",
     "Synchronize brightness", "Track brightness (only displays)",
     "Identify monitor model (slow start)", "Hide inactive devices", "Reverse the mouse wheel",
     "Indicator color", "Indicator font", kColorGlyph, "Change step", "Language (restart)"},
    {"Settings", "Restart", "Exit", "Monitor", "Display"},
    "Do you like the program? Share it on your blogs, show your friends and colleagues.",
    "<!DOCTYPE html><html><body><b>General information</b><br><br>",
};

// Compared as a whole list, so a missing, additional or reordered key fails. Each table's
// menuWords follow this same order.
const std::vector<std::string> kMenuKeys = {"settings", "restart", "exit", "monitor", "display"};

// One start-up's language selection on a fresh window and store.
struct Detection {
  // Sets the two inputs of the choice: the name the simulated system reports and the selected list
  // entry.
  Detection(int entry, const std::string& systemLanguage) {
    fx.sim.system.uiLanguageName = systemLanguage;
    form.languageList.SetItemIndex(entry);
  }

  void Run() { ChooseLanguage(fx.ctx, form); }

  // Reads the captions in the order the tables use. A control added here needs a text at the same
  // position in each table. The promotion label is left out because its text also depends on the
  // executable's version.
  std::vector<std::string> Captions() const {
    const ui::Control* const controls[] = {
        &form.docTab,         &form.serviceTab,   &form.settingsGroup, &form.autostartBox,
        &form.syncBox,        &form.trackBox,     &form.modelNamesBox, &form.hideInactiveBox,
        &form.invertWheelBox, &form.colorLabel,   &form.fontLabel,     &form.colorButton,
        &form.stepLabel,      &form.languageLabel};
    std::vector<std::string> captions;
    for (const ui::Control* control : controls)
      captions.push_back(control->Caption());
    return captions;
  }

  // Can be const and still return a mutable reference, because the store is reached by
  // dereferencing fx.state.store and is not part of this object's own constness.
  Assoc& Lang() const { return (*fx.state.store)["lang"]; }

  // The window, the documentation page and the tray menu's words all speak `expected`.
  void ExpectLanguage(const LanguageTexts& expected) const {
    SCOPED_TRACE(std::string("expected ") + expected.language);
    EXPECT_EQ(Captions(), expected.captions);
    // Both lists are filled in one pass, so a word and its key share an index, and a mismatch
    // prints the complete lists.
    std::vector<std::string> keys, words;
    for (const Variant& key : Lang().Keys()) {
      keys.push_back(key.ToString());
      words.push_back(Lang()[key].Val().ToString());
    }
    EXPECT_EQ(keys, kMenuKeys);
    EXPECT_EQ(words, expected.menuWords);
    // A prefix is enough here, since the rest varies with the file version; the promotion label
    // tests compare the full caption.
    EXPECT_TRUE(form.promotionLabel.Caption().starts_with(expected.invitation + "\r\n\r\n"))
        << form.promotionLabel.Caption();
    // The failure message is cut to the length of the expected start, which keeps the whole page
    // out of the log.
    EXPECT_TRUE(form.docViewer.Document().starts_with(expected.pageStart))
        << form.docViewer.Document().substr(0, expected.pageStart.size());
  }

  test::SimFixture fx;
  SettingsForm form;
};

TEST(LangDetectorTest, LanguageFollowsTheEntryOrTheSystemLanguageName) {
  struct Case {
    int entry;
    std::string systemLanguage;
    const LanguageTexts& expected;
  };
  // Where the entry is not kSystemEntry, the system name is a decoy for a language other than the
  // expected one, so following it would fail. In "украинский, русский" the Ukrainian marker comes
  // first, yet Russian is expected: the order of the checks counts, not the position in the name.
  const Case cases[] = {
      // The system's language, written in English or in its own language, in any letter case.
      {kSystemEntry, "Russian (Russia)", kRussian},
      {kSystemEntry, "rUSSIAN", kRussian},
      {kSystemEntry, "Русский (Россия)", kRussian},
      {kSystemEntry, "РУССКИЙ", kRussian},
      {kSystemEntry, "Українська (Україна)", kUkrainian},
      {kSystemEntry, "УКРАЇНСЬКА", kUkrainian},
      {kSystemEntry, "украинский (Украина)", kUkrainian},
      {kSystemEntry, "Ukrainian (Ukraine)", kUkrainian},
      {kSystemEntry, "German (Germany)", kEnglish},
      {kSystemEntry, "Deutsch (Deutschland)", kEnglish},
      {kSystemEntry, "English (United States)", kEnglish},
      {kSystemEntry, "", kEnglish},
      // Containment decides, anywhere in a longer name.
      {kSystemEntry, "Language pack: russian, Moldova", kRussian},
      // Russian is tested first, wherever its marker stands.
      {kSystemEntry, "Українська / Russian", kRussian},
      {kSystemEntry, "украинский, русский", kRussian},
      // An explicit entry wins over the system's language.
      {kRussianEntry, "English (United States)", kRussian},
      {kUkrainianEntry, "Russian (Russia)", kUkrainian},
      {kEnglishEntry, "Русский (Россия)", kEnglish},
      // A stored choice that matches no entry leaves the list without a selection: English, even
      // on a Russian system.
      {kNoSelection, "Русский (Россия)", kEnglish},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("entry " + std::to_string(c.entry) + ", system language \"" + c.systemLanguage +
                 "\"");
    // A new form and store for each case, so texts left by an earlier case cannot satisfy this
    // one.
    Detection detection(c.entry, c.systemLanguage);
    detection.Run();
    detection.ExpectLanguage(c.expected);
  }
}

TEST(LangDetectorTest, OnLinuxTheAutostartOptionAndThePageSpeakOfLinuxAndAllElseStays) {
  struct Case {
    int entry;
    const LanguageTexts& windows;
    std::string autostartOnLinux;
    // A pointer to the function that supplies the page, so the viewer's document can be compared
    // in full and not just by its start.
    const std::string& (*linuxPage)();
  };
  const Case cases[] = {
      {kRussianEntry, kRussian, "Запускать вместе с системой", RussianLinuxDocumentation},
      {kUkrainianEntry, kUkrainian, "Запускати разом з системою", UkrainianLinuxDocumentation},
      {kEnglishEntry, kEnglish, "Run at startup", EnglishLinuxDocumentation},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.windows.language);
    // A copy, because the shared tables are const and the other tests rely on their Windows
    // wording.
    LanguageTexts expected = c.windows;
    // Index 3 follows from the caption order: docTab 0, serviceTab 1, settingsGroup 2,
    // autostartBox 3.
    expected.captions[3] = c.autostartOnLinux;  // autostartBox
    Detection detection(c.entry, "English (United States)");
    detection.fx.sim.system.family = platform::SystemFamily::Linux;
    detection.Run();
    // pageStart was not changed in the copy, so the Linux page must open with the same heading as
    // the Windows page.
    detection.ExpectLanguage(expected);
    EXPECT_EQ(detection.form.docViewer.Document(), c.linuxPage());
    // The comparison above would still hold if the page itself contained this word, so its absence
    // needs a check of its own.
    EXPECT_EQ(detection.form.docViewer.Document().find("Winmgmt"), std::string::npos);
  }
}

TEST(LangDetectorTest, PromotionLabelEndsWithTheAttributionAndTheExecutablesVersion) {
  constexpr const char* kExecutable = "D:\\Tools\\Dimwell\\dimwell.exe";
  struct Case {
    int entry;
    const LanguageTexts& language;
  };
  for (const Case& c : {Case{kRussianEntry, kRussian}, Case{kUkrainianEntry, kUkrainian},
                        Case{kEnglishEntry, kEnglish}}) {
    SCOPED_TRACE(c.language.language);
    Detection detection(c.entry, "English (United States)");
    // Another file's version must not be taken for the running program's.
    detection.fx.sim.system.fileVersions.clear();
    detection.fx.sim.system
        .fileVersions[std::string(sim::SimSystemInfo::kDefaultExecutablePath)] = {9, 9, 9, 9};
    detection.fx.sim.system.fileVersions[kExecutable] = {1, 5, 0, 33};
    detection.fx.sim.system.executablePath = kExecutable;
    detection.Run();
    EXPECT_EQ(detection.form.promotionLabel.Caption(),
              c.language.invitation + "\r\n\r\n" + kAttribution + " v1.5.0.33");
  }
}

TEST(LangDetectorTest, PromotionLabelOfAnExecutableWithoutVersionEndsWithTheLetterV) {
  Detection detection(kEnglishEntry, "English (United States)");
  // With no versions registered, the lookup finds nothing for the running executable, and the
  // label must stop right after " v".
  detection.fx.sim.system.fileVersions.clear();
  detection.Run();
  EXPECT_EQ(detection.form.promotionLabel.Caption(),
            kEnglish.invitation + "\r\n\r\n" + kAttribution + " v");
}

TEST(LangDetectorTest, ViewerGetsTheWindowFontBeforeThePageAndTheControlsTheirTextsInOrder) {
  Detection detection(kSystemEntry, "Русский (Россия)");
  SettingsForm& form = detection.form;
  // Receives one entry per change notification, in the order they arrive.
  std::vector<std::string> changes;
  ui::Control* const captioned[] = {
      &form.docTab,         &form.serviceTab,    &form.settingsGroup, &form.autostartBox,
      &form.syncBox,        &form.trackBox,      &form.modelNamesBox, &form.hideInactiveBox,
      &form.invertWheelBox, &form.colorLabel,    &form.fontLabel,     &form.colorButton,
      &form.stepLabel,      &form.languageLabel, &form.promotionLabel};
  // The handlers are attached after the form is built and before Run, so the log holds only what
  // ChooseLanguage changes. The control pointer is captured by value because the loop variable
  // moves on.
  for (ui::Control* control : captioned)
    control->SetOnChanged([&changes, control] { changes.push_back(control->Name()); });
  // The viewer reports font and page changes through one handler. An empty document identifies the
  // font change, so a page set before the font would put "page" first in the log and fail.
  form.docViewer.SetOnChanged([&] {
    changes.push_back(form.docViewer.Document().empty()
                          ? "font " + form.docViewer.DefFontName() + " " +
                                std::to_string(form.docViewer.DefFontSize())
                          : "page");
  });

  detection.Run();

  // Two viewer entries and fifteen captions. Equality of the whole list also rules out repeated
  // notifications, and the single font entry requires name and size to arrive as one change.
  const std::vector<std::string> expected = {
      "font Segoe UI 9", "page",          "docTab",    "serviceTab",    "settingsGroup",
      "autostartBox",    "syncBox",       "trackBox",  "modelNamesBox", "hideInactiveBox",
      "invertWheelBox",  "colorLabel",    "fontLabel", "colorButton",   "stepLabel",
      "languageLabel",   "promotionLabel"};
  EXPECT_EQ(changes, expected);
  // Read again after Run to show that loading the page left the font in place.
  EXPECT_EQ(form.docViewer.DefFontName(), "Segoe UI");
  EXPECT_EQ(form.docViewer.DefFontSize(), 9);
}

}  // namespace
}  // namespace dimwell
