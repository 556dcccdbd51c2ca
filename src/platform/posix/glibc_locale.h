// Locale rules of a real glibc locale: upper case and collation as the C library gives them.
#pragma once

#include <locale.h>

#include <string>
#include <string_view>

#include "platform/system_info.h"

namespace dimwell::posix {

class GlibcLocale final : public platform::LocaleRules {
 public:
  static constexpr const char* kFallbackLocale = "C.UTF-8";

  explicit GlibcLocale(const std::string& name = kFallbackLocale);
  ~GlibcLocale() override;
  GlibcLocale(const GlibcLocale&) = delete;
  GlibcLocale& operator=(const GlibcLocale&) = delete;

  // Switches to the glibc locale `name` ("" reads LC_ALL, LC_CTYPE, LC_COLLATE and LANG); when it
  // is not installed, to C.UTF-8, so that results do not depend on the machine. False when the
  // fallback was taken.
  bool Select(const std::string& name);
  const std::string& Name() const { return name_; }

  char32_t ToUpper(char32_t c) const override;
  // wcscoll order; texts that collate equal but differ are ordered by their characters, so only
  // identical texts compare equal (wcscoll would also stop at an embedded NUL).
  int Compare(std::string_view l, std::string_view r) const override;

 private:
  locale_t locale_ = nullptr;
  std::string name_;
};

}  // namespace dimwell::posix
