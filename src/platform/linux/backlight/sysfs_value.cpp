#include "platform/linux/backlight/sysfs_value.h"

#include <charconv>
#include <system_error>

namespace dimwell::linux_platform {
namespace {

constexpr char kNewline = '\n';

struct TypeName {
  std::string_view text;
  BacklightType type;
};
constexpr TypeName kTypeNames[] = {
    {"firmware", BacklightType::Firmware},
    {"platform", BacklightType::Platform},
    {"raw", BacklightType::Raw},
};

std::string_view WithoutNewline(std::string_view text) {
  if (!text.empty() && text.back() == kNewline) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<uint32_t> ParseSysfsNumber(std::string_view text) {
  text = WithoutNewline(text);
  // from_chars takes a leading minus for unsigned types as an error already, but not every
  // leading character: only digits start a number the kernel printed.
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  uint32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

std::optional<BacklightType> ParseBacklightType(std::string_view text) {
  text = WithoutNewline(text);
  for (const TypeName& name : kTypeNames) {
    if (name.text == text) return name.type;
  }
  return std::nullopt;
}

}  // namespace dimwell::linux_platform
