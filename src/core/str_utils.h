// Text routines. Texts are UTF-8; positions and case mapping work on whole characters.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/system_info.h"

namespace dimwell {

enum ReplaceFlags : unsigned {
  rfReplaceAll = 1,
  rfIgnoreCase = 2,
};

// Replaces the first (or, with rfReplaceAll, every non-overlapping) occurrence of `pattern` in
// `source`. With rfIgnoreCase both are compared upper-cased by the locale's rules. NUL is an
// ordinary character. An empty pattern never matches. A byte that is not part of a well-formed
// UTF-8 sequence stays as it is and matches only the same byte. Text outside the matches is copied
// byte for byte.
std::string ReplaceText(std::string_view source, std::string_view pattern,
                        std::string_view replacement, unsigned flags,
                        const platform::LocaleRules& locale);

// Splits at every occurrence of `separator` (case-sensitive); empty pieces are kept, so the
// result always has at least one piece.
std::vector<std::string> SplitText(std::string_view text, std::string_view separator);

// The characters of a UTF-8 text; a byte that does not begin a well-formed sequence counts as one
// U+FFFD.
std::u32string DecodeUtf8(std::string_view text);
// UTF-8 of a character sequence; a surrogate or a value beyond U+10FFFF becomes U+FFFD.
std::string EncodeUtf8(std::u32string_view text);

// Upper-cases every character with the locale's rules; a byte that does not decode stays as it is.
std::string UpperCase(std::string_view text, const platform::LocaleRules& locale);

// Case-insensitive equality by the locale's rules; a byte that does not decode equals only itself.
bool SameTextIgnoringCase(std::string_view l, std::string_view r,
                          const platform::LocaleRules& locale);

}  // namespace dimwell
