// Small stateless routines shared by several subsystems.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/system_info.h"

namespace dimwell {

// Raised when an integer result leaves the 32-bit range.
class EIntOverflow : public std::overflow_error {
 public:
  using std::overflow_error::overflow_error;
};

// Display name of the user's default interface language, at most 100 characters.
std::string UILanguageName(platform::SystemInfo& system);

// ceil(a / b) * b and floor(a / b) * b, exact for every `a`; b must not be 0 (invalid_argument).
// EIntOverflow when the product leaves the 32-bit range. `a` is 64-bit so that a caller can pass
// the sum of two 32-bit values (a value and a step) without overflowing on the way.
int32_t RoundUpToMultiple(int64_t a, int32_t b);
int32_t RoundDownToMultiple(int64_t a, int32_t b);

// "RRGGBB" (hexadecimal, up to 8 digits) to a colour value 0x00BBGGRR; values above 0xFFFFFF are
// returned unswapped and text that does not parse gives -1.
int32_t HexToColor(std::string_view text);
// The low three bytes of a colour value as "RRGGBB" in upper case.
std::string ColorToHex(int32_t color);

// True when the native processor architecture is x64.
bool IsWin64(platform::SystemInfo& system);

// "a.b.c.d" from the file's version resource; "" without one.
std::string FileVersionText(platform::SystemInfo& system, std::string_view path);

}  // namespace dimwell
