/*
 * Works out which locale the environment asks for and what its language is called in English. A
 * name found by the lookup can be split into parts, and the display name rests on that split: it
 * settles the C locale first, then asks the installed locale data, then the built-in table.
 * Nothing is kept between calls, so a later change of the environment shows in the next lookup.
 */
#include "platform/linux/system/locale_names.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <memory>

namespace dimwell::linux_platform {
namespace {

struct KnownLanguage {
  std::string_view code;
  std::string_view name;
};

// Without installed locale data the name is still needed to choose the interface language, so the
// languages the program has texts for are known here.
constexpr KnownLanguage kKnownLanguages[] = {
    {"en", "English"},
    {"ru", "Russian"},
    {"uk", "Ukrainian"},
};

constexpr std::string_view kCLocaleLanguage = "English";

// unique_ptr calls this only for a non-null handle, so a failed newlocale never reaches
// freelocale.
struct LocaleFree {
  void operator()(locale_t locale) const { freelocale(locale); }
};
using LocaleHandle = std::unique_ptr<std::remove_pointer_t<locale_t>, LocaleFree>;

std::string WithTerritory(std::string_view language, std::string_view territory) {
  std::string name(language);
  if (!territory.empty()) {
    name += " (";
    name += territory;
    name += ')';
  }
  return name;
}

}  // namespace

std::string LocaleNameFor(std::string_view category) {
  for (const std::string& variable :
       {std::string("LC_ALL"), std::string(category), std::string("LANG")}) {
    const char* value = std::getenv(variable.c_str());
    // A variable set to an empty string counts as unset, and the search goes on.
    if (value != nullptr && *value != '\0') return value;
  }
  return "C";
}

LocaleNameParts SplitLocaleName(std::string_view name) {
  LocaleNameParts parts;
  // Cut from the back: "ru_RU.UTF-8@x" loses "@x", then gives "UTF-8", "RU" and "ru". With the
  // codeset gone first, an underscore in it cannot pass for the territory's.
  name = name.substr(0, name.find('@'));
  if (const size_t dot = name.find('.'); dot != std::string_view::npos) {
    parts.codeset = name.substr(dot + 1);
    name = name.substr(0, dot);
  }
  if (const size_t underscore = name.find('_'); underscore != std::string_view::npos) {
    parts.territory = name.substr(underscore + 1);
    name = name.substr(0, underscore);
  }
  parts.language = name;
  return parts;
}

std::string LanguageDisplayName(const std::string& name) {
  const LocaleNameParts parts = SplitLocaleName(name);
  if (parts.language == "C" || parts.language == "POSIX") return std::string(kCLocaleLanguage);
  if (const LocaleHandle locale(newlocale(LC_IDENTIFICATION_MASK, name.c_str(), nullptr)); locale) {
    // The view points into the locale's data; WithTerritory copies it before the handle frees the
    // locale.
    const std::string_view language = nl_langinfo_l(_NL_IDENTIFICATION_LANGUAGE, locale.get());
    if (!language.empty())
      return WithTerritory(language, nl_langinfo_l(_NL_IDENTIFICATION_TERRITORY, locale.get()));
  }
  for (const KnownLanguage& known : kKnownLanguages) {
    if (known.code == parts.language) return WithTerritory(known.name, parts.territory);
  }
  return name;
}

}  // namespace dimwell::linux_platform
