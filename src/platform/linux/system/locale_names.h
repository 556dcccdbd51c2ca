// The user's locale as the environment sets it, read the way the C library reads it: LC_ALL, then
// the category's own variable (LC_MESSAGES, LC_TIME, ...), then LANG; "C" when none is set.
#pragma once

#include <string>
#include <string_view>

namespace dimwell::linux_platform {

std::string LocaleNameFor(std::string_view category);

// The parts of a locale name "language_TERRITORY.codeset@modifier"; absent parts are empty.
struct LocaleNameParts {
  std::string language;
  std::string territory;
  std::string codeset;
};
LocaleNameParts SplitLocaleName(std::string_view name);

// The display name of the interface language of locale `name`, "Language (Territory)" in
// English, e.g. "Ukrainian (Ukraine)": from the locale's own identification when the locale is
// installed, else from a table of the languages the program speaks ("Russian (RU)"); the C and
// POSIX locales speak English; any other name is given back as it stands.
std::string LanguageDisplayName(const std::string& name);

}  // namespace dimwell::linux_platform
