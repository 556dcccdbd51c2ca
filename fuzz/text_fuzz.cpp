// The small text routines of the core: colour text, rounding to a multiple, ReplaceText, SplitText,
// UTF-8 decoding and encoding, upper-casing. Each is checked against a second reading of its
// contract, not only for crashes.
#include <fuzzer/FuzzedDataProvider.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "core/str_utils.h"
#include "core/utils.h"
#include "platform/posix/glibc_locale.h"
#include "support/fuzz_check.h"

namespace dimwell::fuzz {
namespace {

constexpr char32_t kReplacementCharacter = U'\uFFFD';
// HexToColor reads at most 32 bits; leading zeros do not count.
constexpr size_t kMaxSignificantHexDigits = 8;
constexpr int32_t kMaxRgb = 0xFFFFFF;

bool IsValidUtf8(std::string_view text) {
  return DecodeUtf8(text).find(kReplacementCharacter) == std::u32string::npos;
}

// The colour text read the plain way: hexadecimal digits only, at most 32 bits of value.
int64_t ReferenceHexValue(std::string_view text) {
  if (text.empty()) return -1;
  for (char c : text) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return -1;
  }
  const size_t firstSignificant = text.find_first_not_of('0');
  if (firstSignificant != std::string_view::npos &&
      text.size() - firstSignificant > kMaxSignificantHexDigits) {
    return -1;
  }
  return static_cast<int64_t>(std::stoull(std::string(text), nullptr, 16));
}

void CheckColorText(std::string_view text) {
  const int32_t color = HexToColor(text);
  const int64_t value = ReferenceHexValue(text);
  if (value < 0) {
    FUZZ_CHECK(color == -1);
    return;
  }
  if (value > kMaxRgb) {
    FUZZ_CHECK(color == static_cast<int32_t>(static_cast<uint32_t>(value)));
    return;
  }
  FUZZ_CHECK(color >= 0 && color <= kMaxRgb);
  // The text is RRGGBB, the value 0x00BBGGRR; the text comes back as six upper-case digits.
  const std::string hex = ColorToHex(color);
  FUZZ_CHECK(hex.size() == 6);
  FUZZ_CHECK(HexToColor(hex) == color);
  FUZZ_CHECK(static_cast<int64_t>(std::stoul(hex, nullptr, 16)) == value);
  for (char c : hex)
    FUZZ_CHECK(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F'));
}

void CheckColorValue(int32_t color) {
  const std::string hex = ColorToHex(color);
  FUZZ_CHECK(hex.size() == 6);
  // Bits 24-31 are dropped; the three colour bytes survive the round trip.
  FUZZ_CHECK(HexToColor(hex) == (color & kMaxRgb));
}

void CheckRounding(int32_t a, int32_t b) {
  if (b == 0) return;  // not allowed by the contract
  const double quotient = static_cast<double>(a) / b;
  const auto check = [&](auto round, double roundedQuotient) {
    const double exact = roundedQuotient * b;
    const bool fits = exact >= std::numeric_limits<int32_t>::min() &&
                      exact <= std::numeric_limits<int32_t>::max();
    try {
      const int32_t result = round(a, b);
      FUZZ_CHECK(fits && result == static_cast<int64_t>(exact));
      FUZZ_CHECK(static_cast<int64_t>(result) % b == 0);
    } catch (const EIntOverflow&) {
      FUZZ_CHECK(!fits);
    }
  };
  check(RoundUpToMultiple, std::ceil(quotient));
  check(RoundDownToMultiple, std::floor(quotient));
}

// Byte search is character search on well-formed UTF-8, which is self-synchronising.
std::string ReplaceBytes(std::string_view source, std::string_view pattern,
                         std::string_view replacement, bool all) {
  if (pattern.empty()) return std::string(source);
  std::string result;
  size_t copied = 0;
  for (size_t found = source.find(pattern); found != std::string_view::npos;
       found = source.find(pattern, copied)) {
    result.append(source.substr(copied, found - copied)).append(replacement);
    copied = found + pattern.size();
    if (!all) break;
  }
  return result.append(source.substr(copied));
}

void CheckReplaceText(std::string_view source, std::string_view pattern,
                      std::string_view replacement, unsigned flags,
                      const platform::LocaleRules& locale) {
  const std::string result = ReplaceText(source, pattern, replacement, flags, locale);
  const bool ignoreCase = (flags & rfIgnoreCase) != 0;
  // Replacing a pattern by itself changes nothing, whatever bytes the texts hold.
  if (!ignoreCase) {
    FUZZ_CHECK(ReplaceText(source, pattern, pattern, flags, locale) == source);
    if (IsValidUtf8(source) && IsValidUtf8(pattern)) {
      FUZZ_CHECK(result == ReplaceBytes(source, pattern, replacement, flags & rfReplaceAll));
    }
  } else {
    // The pattern's own case does not matter.
    FUZZ_CHECK(ReplaceText(source, UpperCase(pattern, locale), replacement, flags, locale) ==
               result);
  }
  // Without a match the source comes back as it is; replacing the pattern by a text that cannot
  // occur (a NUL-free source and a replacement of only NULs) tells how many matches there were.
  if (source.find('\0') == std::string_view::npos && !pattern.empty()) {
    const std::string marked =
        ReplaceText(source, pattern, std::string_view("\0", 1), flags, locale);
    size_t matches = 0;
    for (char c : marked)
      matches += c == '\0' ? 1 : 0;
    if (matches == 0) FUZZ_CHECK(result == source);
    if ((flags & rfReplaceAll) == 0) FUZZ_CHECK(matches <= 1);
    if (!ignoreCase) {
      const auto grown = static_cast<int64_t>(matches) * (static_cast<int64_t>(replacement.size()) -
                                                          static_cast<int64_t>(pattern.size()));
      FUZZ_CHECK(static_cast<int64_t>(result.size()) ==
                 static_cast<int64_t>(source.size()) + grown);
    }
  }
}

void CheckSplit(std::string_view text, std::string_view separator) {
  const auto pieces = SplitText(text, separator);
  FUZZ_CHECK(!pieces.empty());
  std::string joined;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) joined += separator;
    joined += pieces[i];
    if (!separator.empty()) FUZZ_CHECK(pieces[i].find(separator) == std::string::npos);
  }
  FUZZ_CHECK(joined == text);
}

void CheckUtf8(std::string_view text, const platform::LocaleRules& locale) {
  const std::u32string chars = DecodeUtf8(text);
  FUZZ_CHECK(chars.size() <= text.size());
  const std::string encoded = EncodeUtf8(chars);
  FUZZ_CHECK(DecodeUtf8(encoded) == chars);
  if (IsValidUtf8(text)) FUZZ_CHECK(encoded == text);
  // Upper-casing maps each character to one character.
  const std::string upper = UpperCase(text, locale);
  FUZZ_CHECK(DecodeUtf8(upper).size() == chars.size());
  FUZZ_CHECK(SameTextIgnoringCase(text, upper, locale));
  FUZZ_CHECK(UpperCase(upper, locale) == upper);
}

}  // namespace
}  // namespace dimwell::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dimwell;
  static const posix::GlibcLocale locale;
  FuzzedDataProvider input(data, size);
  const int32_t a = input.ConsumeIntegral<int32_t>();
  const int32_t b = input.ConsumeIntegral<int32_t>();
  const unsigned flags = input.ConsumeIntegralInRange<unsigned>(0, rfReplaceAll | rfIgnoreCase);
  const std::string source = input.ConsumeRandomLengthString();
  const std::string pattern = input.ConsumeRandomLengthString();
  const std::string replacement = input.ConsumeRemainingBytesAsString();

  fuzz::CheckColorText(source);
  fuzz::CheckColorValue(a);
  fuzz::CheckRounding(a, b);
  fuzz::CheckReplaceText(source, pattern, replacement, flags, locale);
  fuzz::CheckSplit(source, pattern);
  fuzz::CheckUtf8(source, locale);
  return 0;
}
