#include "core/utils.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/str_utils.h"

namespace dimwell {
namespace {

// The buffer the system's language-name lookup fills holds this many characters.
constexpr size_t kMaxLanguageNameLength = 100;

// Colour values up to this one are RGB triples whose byte order the text reverses.
constexpr uint32_t kMaxRgbColor = 0xFFFFFF;
constexpr int32_t kBadColorText = -1;

int32_t MultiplyChecked(double quotient, int32_t b) {
  // |a / b| never exceeds 2^31, so the rounded quotient and its product with b fit in 64 bits.
  const int64_t product = static_cast<int64_t>(quotient) * b;
  if (product < std::numeric_limits<int32_t>::min() ||
      product > std::numeric_limits<int32_t>::max()) {
    throw EIntOverflow("Integer overflow rounding to a multiple");
  }
  return static_cast<int32_t>(product);
}

double Quotient(int32_t a, int32_t b) {
  if (b == 0) throw std::invalid_argument("Rounding to a multiple of 0");
  return static_cast<double>(a) / b;
}

}  // namespace

std::string UILanguageName(platform::SystemInfo& system) {
  std::string name = system.UILanguageName();
  const std::u32string chars = DecodeUtf8(name);
  if (chars.size() <= kMaxLanguageNameLength) return name;
  return EncodeUtf8(std::u32string_view(chars).substr(0, kMaxLanguageNameLength));
}

int32_t RoundUpToMultiple(int32_t a, int32_t b) {
  return MultiplyChecked(std::ceil(Quotient(a, b)), b);
}

int32_t RoundDownToMultiple(int32_t a, int32_t b) {
  return MultiplyChecked(std::floor(Quotient(a, b)), b);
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
