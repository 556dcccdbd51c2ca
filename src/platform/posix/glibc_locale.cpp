#include "platform/posix/glibc_locale.h"

#include <wchar.h>
#include <wctype.h>

#include <algorithm>
#include <stdexcept>

#include "core/str_utils.h"

namespace dimwell::posix {
namespace {

static_assert(sizeof(wchar_t) == sizeof(char32_t), "glibc wide characters are code points");

// The characters of a UTF-8 text as glibc's wide characters. The dump sorts every level of the
// tree by its keys, which are ASCII but for names a user or a monitor gave: their bytes are their
// characters, and decoding them would cost more than the collation.
std::wstring WideCharacters(std::string_view text) {
  if (std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return std::wstring(text.begin(), text.end());
  }
  const std::u32string chars = DecodeUtf8(text);
  return std::wstring(chars.begin(), chars.end());
}

}  // namespace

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
  const std::wstring lWide = WideCharacters(l);
  const std::wstring rWide = WideCharacters(r);
  const int collated = wcscoll_l(lWide.c_str(), rWide.c_str(), locale_);
  if (collated != 0) return collated;
  if (const int byChars = lWide.compare(rWide); byChars != 0) return byChars;
  // Bytes that do not decode are all U+FFFD as characters; the bytes still tell them apart.
  return l.compare(r);
}

}  // namespace dimwell::posix
