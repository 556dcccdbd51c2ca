// Locale rules of the Linux backend: the POSIX backends' glibc locale, with the user's locale
// taken from the environment (the name "" makes glibc read LC_ALL, LC_CTYPE, LC_COLLATE and LANG
// itself). SHA-1 comes from Qt (platform/linux/qt/qt_crypto.h).
#pragma once

#include "platform/posix/glibc_locale.h"
#include "platform/system_info.h"

namespace dimwell::linux_platform {

class LinuxLocaleRules final : public platform::LocaleRules {
 public:
  // The user's locale as the environment sets it now; C.UTF-8 when that one is not installed.
  LinuxLocaleRules() { rules_.Select(kFromEnvironment); }

  char32_t ToUpper(char32_t c) const override { return rules_.ToUpper(c); }
  // Case-sensitive: only identical texts compare equal.
  int Compare(std::string_view l, std::string_view r) const override {
    return rules_.Compare(l, r);
  }

 private:
  static constexpr const char* kFromEnvironment = "";
  posix::GlibcLocale rules_;
};

}  // namespace dimwell::linux_platform
