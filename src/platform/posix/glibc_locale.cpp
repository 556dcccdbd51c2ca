#include "platform/posix/glibc_locale.h"

#include <wchar.h>
#include <wctype.h>

#include <stdexcept>

#include "core/str_utils.h"

namespace dimwell::posix {

GlibcLocale::GlibcLocale(const std::string& name) {
  Select(name);
}

GlibcLocale::~GlibcLocale() {
  freelocale(locale_);
}

bool GlibcLocale::Select(const std::string& name) {
  locale_t selected = newlocale(LC_ALL_MASK, name.c_str(), nullptr);
  const bool found = selected != nullptr;
  if (!found) selected = newlocale(LC_ALL_MASK, kFallbackLocale, nullptr);
  if (selected == nullptr) throw std::runtime_error("The C.UTF-8 locale is not available");
  if (locale_ != nullptr) freelocale(locale_);
  locale_ = selected;
  name_ = found ? name : kFallbackLocale;
  return found;
}

char32_t GlibcLocale::ToUpper(char32_t c) const {
  return static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), locale_));
}

int GlibcLocale::Compare(std::string_view l, std::string_view r) const {
  static_assert(sizeof(wchar_t) == sizeof(char32_t), "glibc wide characters are code points");
  const std::u32string lChars = DecodeUtf8(l);
  const std::u32string rChars = DecodeUtf8(r);
  const std::wstring lWide(lChars.begin(), lChars.end());
  const std::wstring rWide(rChars.begin(), rChars.end());
  const int collated = wcscoll_l(lWide.c_str(), rWide.c_str(), locale_);
  if (collated != 0) return collated;
  if (const int byChars = lChars.compare(rChars); byChars != 0) return byChars;
  // Bytes that do not decode are all U+FFFD as characters; the bytes still tell them apart.
  return l.compare(r);
}

}  // namespace dimwell::posix
