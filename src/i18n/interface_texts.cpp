/*
 * Holds the interface texts as constant tables and picks the one for a language and a system
 * family. The Windows tables are written out in full, and OnLinux() derives the Linux ones from
 * them at compile time, so a wording changed in a Windows table reaches Linux too, unless it is
 * one of the two fields replaced there. Lookup goes through two arrays of pointers in the order of
 * Language, and the caller gets a reference to a table that lasts as long as the program.
 */
#include "i18n/interface_texts.h"

#include <array>
#include <cstddef>

#include "i18n/documentation.h"

namespace dimwell {
namespace {

// The initializers must follow the order in which InterfaceTexts declares its fields. A text left
// out would compile as an empty view, and a missing documentation entry as a null pointer. That
// entry names a function rather than a page, so the table can stay constexpr and no page is
// composed until the entry is called.
constexpr InterfaceTexts kRussian{
    .documentationTab = "Документация",
    .serviceInformationTab = "Сервисная информация",
    .settingsFrame = " Настройки ",
    .autostartOption = "Запускать вместе с Windows (UAC выкл.)",
    .synchronizeOption = "Синхронизировать яркость",
    .trackOption = "Отслеживать яркость (дисплеи)",
    .modelOption = "Определять модель (медленный запуск)",
    .hideOption = "Скрывать неактивные устройства",
    .invertOption = "Обратное направление колеса мыши",
    .colorCaption = "Цвет индикатора",
    .fontCaption = "Шрифт индикатора",
    .stepCaption = "Шаг изменения",
    .languageCaption = "Язык (перезапуск)",
    .invitation =
        "Понравилась программа? Расскажите о ней в соцсетях, покажите друзьям и коллегам.",
    .menu = {.settings = "Настройки",
             .restart = "Перезапустить",
             .exit = "Выход",
             .monitor = "Монитор",
             .display = "Дисплей"},
    .documentation = RussianDocumentation,
};

constexpr InterfaceTexts kUkrainian{
    .documentationTab = "Документація",
    .serviceInformationTab = "Сервісна інформація",
    .settingsFrame = " Налаштування ",
    .autostartOption = "Запускати разом з Windows (UAC выкл.)",
    .synchronizeOption = "Сінхроніровать яскравість",
    .trackOption = "Відстежувати яскравість (тільки дисплеї)",
    .modelOption = "Визначати модель (повільний запуск)",
    .hideOption = "Приховувати неактивні пристрої",
    .invertOption = "Зворотний напрямок коліщатка миші",
    .colorCaption = "Колір індикатора",
    .fontCaption = "Шрифт індикатора",
    .stepCaption = "Крок зміни",
    .languageCaption = "Мова (перезапуск)",
    .invitation =
        "Сподобалася програма? Розкажіть про неї в соцмережах, покажіть друзям і колегам.",
    .menu = {.settings = "Налаштування",
             .restart = "Перезапустити",
             .exit = "Вихід",
             .monitor = "Монітор",
             .display = "Дисплей"},
    .documentation = UkrainianDocumentation,
};

constexpr InterfaceTexts kEnglish{
    .documentationTab = "Documentation",
    .serviceInformationTab = "Service information",
    .settingsFrame = " Settings ",
    .autostartOption = "Run at Windows startup (UAC off)",
    .synchronizeOption = "Synchronize brightness",
    .trackOption = "Track brightness (only displays)",
    .modelOption = "Identify monitor model (slow start)",
    .hideOption = "Hide inactive devices",
    .invertOption = "Reverse the mouse wheel",
    .colorCaption = "Indicator color",
    .fontCaption = "Indicator font",
    .stepCaption = "Change step",
    .languageCaption = "Language (restart)",
    .invitation =
        "Do you like the program? Share it on your blogs, show your friends and colleagues.",
    .menu = {.settings = "Settings",
             .restart = "Restart",
             .exit = "Exit",
             .monitor = "Monitor",
             .display = "Display"},
    .documentation = EnglishDocumentation,
};

// The same texts on Linux: only the autostart option and the documentation differ.
constexpr InterfaceTexts OnLinux(InterfaceTexts texts, std::string_view autostartOption,
                                 const std::string& (*documentation)()) {
  // `texts` is a copy, so the Windows table keeps its own values. Only views and pointers are
  // copied; the characters stay in the string literals.
  texts.autostartOption = autostartOption;
  texts.documentation = documentation;
  return texts;
}

constexpr InterfaceTexts kRussianOnLinux =
    OnLinux(kRussian, "Запускать вместе с системой", RussianLinuxDocumentation);
constexpr InterfaceTexts kUkrainianOnLinux =
    OnLinux(kUkrainian, "Запускати разом з системою", UkrainianLinuxDocumentation);
constexpr InterfaceTexts kEnglishOnLinux =
    OnLinux(kEnglish, "Run at startup", EnglishLinuxDocumentation);

// Indexed by Language.
constexpr std::array<const InterfaceTexts*, 3> kWindowsTexts{&kRussian, &kUkrainian, &kEnglish};
// Must list the languages in the same order as kWindowsTexts, since one index serves both.
constexpr std::array<const InterfaceTexts*, 3> kLinuxTexts{&kRussianOnLinux, &kUkrainianOnLinux,
                                                           &kEnglishOnLinux};
// Russian is 0, Ukrainian 1 and English 2, so 2 + 1 equals the three entries. The order within the
// arrays is kept by hand.
static_assert(static_cast<std::size_t>(Language::English) + 1 == kWindowsTexts.size());

}  // namespace

const InterfaceTexts& InterfaceTextsFor(Language language, platform::SystemFamily family) {
  // Every family other than Linux gets the Windows texts. Both arrays have the same type, so the
  // choice binds a reference and copies nothing.
  const auto& texts = family == platform::SystemFamily::Linux ? kLinuxTexts : kWindowsTexts;
  // The index is not range-checked: `language` must be one of the enumerators. Ukrainian on Linux,
  // for example, takes entry 1 of kLinuxTexts, kUkrainianOnLinux.
  return *texts[static_cast<std::size_t>(language)];
}

}  // namespace dimwell
