#include "core/utils.h"

#include <charconv>
#include <cstdio>
#include <limits>

#include "core/str_utils.h"

namespace dimwell {
namespace {

[[noreturn]] void ThrowOverflow() {
  throw EIntOverflow("Integer overflow rounding to a multiple");
}

// The buffer the system's language-name lookup fills holds this many characters.
constexpr size_t kMaxLanguageNameLength = 100;

// Colour values up to this one are RGB triples whose byte order the text reverses.
constexpr uint32_t kMaxRgbColor = 0xFFFFFF;
constexpr int32_t kBadColorText = -1;

// The multiples of b that fit in 32 bits all lie within this distance of 0, so an `a` farther out
// can only round to a product outside the range; nearer in, every step below fits in 64 bits.
constexpr int64_t kRoundingReach = int64_t{1} << 32;

// The rounding is done on integers: a wheel step computed as a 64-bit sum of a value and the step
// rounds exactly, whatever the two are.
int64_t CheckedOperand(int64_t a, int32_t b) {
  if (b == 0) throw std::invalid_argument("Rounding to a multiple of 0");
  if (a > kRoundingReach || a < -kRoundingReach) ThrowOverflow();
  return a;
}

int32_t CheckedProduct(int64_t quotient, int32_t b) {
  const int64_t product = quotient * b;
  if (product < std::numeric_limits<int32_t>::min() ||
      product > std::numeric_limits<int32_t>::max()) {
    ThrowOverflow();
  }
  return static_cast<int32_t>(product);
}

}  // namespace

std::string UILanguageName(platform::SystemInfo& system) {
  std::string name = system.UILanguageName();
  const std::u32string chars = DecodeUtf8(name);
  if (chars.size() <= kMaxLanguageNameLength) return name;
  return EncodeUtf8(std::u32string_view(chars).substr(0, kMaxLanguageNameLength));
}

int32_t RoundUpToMultiple(int64_t a, int32_t b) {
  const int64_t truncated = CheckedOperand(a, b) / b;
  // Division truncates towards 0, which is the ceiling when the exact quotient is negative.
  const bool roundedDown = a % b != 0 && (a < 0) == (b < 0);
  return CheckedProduct(roundedDown ? truncated + 1 : truncated, b);
}

int32_t RoundDownToMultiple(int64_t a, int32_t b) {
  const int64_t truncated = CheckedOperand(a, b) / b;
  // Division truncates towards 0, which is the floor when the exact quotient is positive.
  const bool roundedUp = a % b != 0 && (a < 0) != (b < 0);
  return CheckedProduct(roundedUp ? truncated - 1 : truncated, b);
}

int32_t HexToColor(std::string_view text) {
  // The text is read as a hexadecimal literal: digits only (from_chars takes no sign, blank or
  // prefix for an unsigned type), any number of leading zeros, at most 32 bits of value.
  uint32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, 16);
  if (error != std::errc() || stop != end) return kBadColorText;

  if (value > kMaxRgbColor) return static_cast<int32_t>(value);
  const uint32_t red = (value >> 16) & 0xFF;
  const uint32_t green = (value >> 8) & 0xFF;
  const uint32_t blue = value & 0xFF;
  return static_cast<int32_t>((blue << 16) | (green << 8) | red);
}

std::string ColorToHex(int32_t color) {
  const auto bits = static_cast<uint32_t>(color);
  char text[7];
  std::snprintf(text, sizeof text, "%.2X%.2X%.2X", bits & 0xFF, (bits >> 8) & 0xFF,
                (bits >> 16) & 0xFF);
  return text;
}

bool IsWin64(platform::SystemInfo& system) {
  return system.NativeArchitecture() == platform::Architecture::X64;
}

std::string FileVersionText(platform::SystemInfo& system, std::string_view path) {
  const auto version = system.FileVersion(path);
  if (!version) return "";
  const auto& [major, minor, release, build] = *version;
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(release) + "." +
         std::to_string(build);
}

}  // namespace dimwell
