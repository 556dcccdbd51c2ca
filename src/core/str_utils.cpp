#include "core/str_utils.h"

#include <cstddef>

namespace dimwell {
namespace {

constexpr char32_t kReplacementCharacter = U'\uFFFD';
constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr char32_t kFirstSurrogate = 0xD800;
constexpr char32_t kLastSurrogate = 0xDFFF;

struct DecodedChar {
  char32_t codePoint;
  size_t length;  // bytes taken from the text
  bool wellFormed;
};

// The character that begins at `pos`. Only well-formed sequences decode (no overlong forms, no
// surrogates, nothing beyond U+10FFFF); any other lead byte stands alone for U+FFFD so that the
// next character starts right after it.
DecodedChar DecodeAt(std::string_view text, size_t pos) {
  const auto byteAt = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byteAt(pos);
  if (lead < 0x80) return {lead, 1, true};

  const DecodedChar invalid{kReplacementCharacter, 1, false};
  size_t length = 0;
  char32_t codePoint = 0;
  // The second byte's range excludes overlong forms, surrogates and values beyond U+10FFFF.
  unsigned char secondMin = 0x80;
  unsigned char secondMax = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = lead & 0x0F;
    if (lead == 0xE0) secondMin = 0xA0;
    if (lead == 0xED) secondMax = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = lead & 0x07;
    if (lead == 0xF0) secondMin = 0x90;
    if (lead == 0xF4) secondMax = 0x8F;
  } else {
    return invalid;
  }
  if (text.size() - pos < length) return invalid;

  unsigned char low = secondMin;
  unsigned char high = secondMax;
  for (size_t i = 1; i < length; ++i) {
    const unsigned char next = byteAt(pos + i);
    if (next < low || next > high) return invalid;
    codePoint = (codePoint << 6) | (next & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  return {codePoint, length, true};
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c > kLastCodePoint || (c >= kFirstSurrogate && c <= kLastSurrogate)) {
    c = kReplacementCharacter;
  }
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// A byte that begins no well-formed sequence, as a search unit of its own: a value beyond the last
// code point, one per byte value, so that it matches only the same byte and never a character or
// another bad byte.
constexpr char32_t kRawByteBase = kLastCodePoint + 1;

// A text as search units (characters, upper-cased when asked, and raw bytes) with the byte offset
// at which each begins in the text, plus one final offset for its end. The case mapping is one
// character to one, so a match found among the units maps straight back onto the bytes of the
// original text.
struct IndexedText {
  std::u32string units;
  std::vector<size_t> offsets;
};

IndexedText IndexCharacters(std::string_view text, bool upperCase,
                            const platform::LocaleRules& locale) {
  IndexedText indexed;
  size_t pos = 0;
  while (pos < text.size()) {
    DecodedChar decoded = DecodeAt(text, pos);
    if (!decoded.wellFormed) {
      decoded.codePoint = kRawByteBase + static_cast<unsigned char>(text[pos]);
    } else if (upperCase) {
      decoded.codePoint = locale.ToUpper(decoded.codePoint);
    }
    indexed.units += decoded.codePoint;
    indexed.offsets.push_back(pos);
    pos += decoded.length;
  }
  indexed.offsets.push_back(pos);
  return indexed;
}

}  // namespace

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string chars;
  chars.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    const DecodedChar decoded = DecodeAt(text, pos);
    chars += decoded.codePoint;
    pos += decoded.length;
  }
  return chars;
}

std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text)
    AppendUtf8(out, c);
  return out;
}

std::string ReplaceText(std::string_view source, std::string_view pattern,
                        std::string_view replacement, unsigned flags,
                        const platform::LocaleRules& locale) {
  if (source.empty() || pattern.empty()) return std::string(source);

  const bool ignoreCase = (flags & rfIgnoreCase) != 0;
  const IndexedText haystack = IndexCharacters(source, ignoreCase, locale);
  const std::u32string needle = IndexCharacters(pattern, ignoreCase, locale).units;

  std::vector<size_t> matches;  // unit positions in the source
  for (size_t found = haystack.units.find(needle); found != std::u32string::npos;
       found = haystack.units.find(needle, found + needle.size())) {
    matches.push_back(found);
    if ((flags & rfReplaceAll) == 0) break;
  }
  if (matches.empty()) return std::string(source);

  // Built from the source itself so that the text between matches keeps its case.
  std::string result;
  result.reserve(source.size() + matches.size() * replacement.size());
  size_t copied = 0;
  for (size_t match : matches) {
    const size_t matchBegin = haystack.offsets[match];
    result.append(source.substr(copied, matchBegin - copied));
    result.append(replacement);
    copied = haystack.offsets[match + needle.size()];
  }
  result.append(source.substr(copied));
  return result;
}

std::vector<std::string> SplitText(std::string_view text, std::string_view separator) {
  if (separator.empty()) return {std::string(text)};
  std::vector<std::string> pieces;
  size_t start = 0;
  for (size_t found = text.find(separator); found != std::string_view::npos;
       found = text.find(separator, start)) {
    pieces.emplace_back(text.substr(start, found - start));
    start = found + separator.size();
  }
  pieces.emplace_back(text.substr(start));
  return pieces;
}

std::string UpperCase(std::string_view text, const platform::LocaleRules& locale) {
  std::string upper;
  upper.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    const DecodedChar decoded = DecodeAt(text, pos);
    if (decoded.wellFormed) {
      AppendUtf8(upper, locale.ToUpper(decoded.codePoint));
    } else {
      upper += text[pos];
    }
    pos += decoded.length;
  }
  return upper;
}

bool SameTextIgnoringCase(std::string_view l, std::string_view r,
                          const platform::LocaleRules& locale) {
  // Equal bytes are equal in any case; the settings compare a stored name with its own list entry
  // at every start, and upper-casing both costs a case mapping per character.
  if (l == r) return true;
  return IndexCharacters(l, true, locale).units == IndexCharacters(r, true, locale).units;
}

}  // namespace dimwell
