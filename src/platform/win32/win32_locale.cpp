#include "platform/win32/win32_locale.h"

#include <windows.h>

#include <optional>
#include <string>

#include "platform/win32/last_error.h"
#include "platform/win32/wide_text.h"

namespace dimwell::win32 {
namespace {

constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr char32_t kFirstSupplementary = 0x10000;
constexpr char32_t kSurrogateFirst = 0xD800;
constexpr char32_t kSurrogateLast = 0xDFFF;
constexpr char32_t kLowSurrogateFirst = 0xDC00;
constexpr int kSurrogateBits = 10;
constexpr char32_t kSurrogateMask = (1u << kSurrogateBits) - 1;

bool IsCodePoint(char32_t c) {
  return c <= kLastCodePoint && (c < kSurrogateFirst || c > kSurrogateLast);
}

std::wstring Utf16Of(char32_t c) {
  if (c < kFirstSupplementary) return std::wstring(1, static_cast<wchar_t>(c));
  const char32_t offset = c - kFirstSupplementary;
  return {static_cast<wchar_t>(kSurrogateFirst + (offset >> kSurrogateBits)),
          static_cast<wchar_t>(kLowSurrogateFirst + (offset & kSurrogateMask))};
}

// The single code point `text` holds, or nothing when it holds another count.
std::optional<char32_t> SingleCodePoint(std::wstring_view text) {
  if (text.size() == 1 && !IsCodePoint(text[0])) return std::nullopt;
  if (text.size() == 1) return text[0];
  if (text.size() != 2 || text[0] < kSurrogateFirst || text[0] >= kLowSurrogateFirst ||
      text[1] < kLowSurrogateFirst || text[1] > kSurrogateLast) {
    return std::nullopt;
  }
  return kFirstSupplementary + ((char32_t{text[0]} - kSurrogateFirst) << kSurrogateBits) +
         (char32_t{text[1]} - kLowSurrogateFirst);
}

}  // namespace

char32_t Win32Locale::ToUpper(char32_t c) const {
  if (!IsCodePoint(c)) return c;
  const std::wstring source = Utf16Of(c);
  // Linguistic casing follows the user's language (the Turkish dotted i, for one); without it the
  // system applies its locale-independent file-system casing.
  constexpr DWORD kFlags = LCMAP_UPPERCASE | LCMAP_LINGUISTIC_CASING;
  wchar_t upper[2] = {};
  const int length = LCMapStringEx(LOCALE_NAME_USER_DEFAULT, kFlags, source.data(),
                                   static_cast<int>(source.size()), upper,
                                   static_cast<int>(std::size(upper)), nullptr, nullptr, 0);
  // A character whose upper case takes more than one (or the system cannot map) keeps its case.
  return SingleCodePoint({upper, static_cast<size_t>(length)}).value_or(c);
}

int Win32Locale::Compare(std::string_view l, std::string_view r) const {
  const std::wstring left = Widen(l);
  const std::wstring right = Widen(r);
  const int order =
      CompareStringEx(LOCALE_NAME_USER_DEFAULT, 0, left.data(), static_cast<int>(left.size()),
                      right.data(), static_cast<int>(right.size()), nullptr, nullptr, 0);
  if (order == 0) ThrowLastError("CompareStringEx");
  // CSTR_LESS_THAN, CSTR_EQUAL and CSTR_GREATER_THAN are 1, 2 and 3.
  return order - CSTR_EQUAL;
}

}  // namespace dimwell::win32
