// The Linux backlight's values: the attribute texts of /sys/class/backlight and the mapping of
// percents onto a device's raw range.
//  - A number is taken exactly when the text, less one closing newline, is decimal digits that
//    fit 32 bits, and then it is their value; a type only when it is one of the kernel's words.
//  - Any max and percent: the raw value stays in 0..max, 0 and 100 meet 0 and max, the read-back
//    percent lies in 0..100 and is one of the levels; every level survives the round trip, and
//    with max >= 100 every percent does.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/backlight/percent_scale.h"
#include "platform/linux/backlight/sysfs_value.h"
#include "support/fuzz_check.h"

namespace dimwell::fuzz {
namespace {

using linux_platform::BacklightType;
using linux_platform::kPercentMax;
using linux_platform::kPercentMin;

constexpr std::string_view kMax32 = "4294967295";

std::string_view Body(std::string_view text) {
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  return text;
}

bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Decimal digits without leading zeros compare as numbers by length first, then by text.
bool Fits32Bits(std::string_view digits) {
  digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
  return digits.size() < kMax32.size() || (digits.size() == kMax32.size() && digits <= kMax32);
}

void CheckNumber(std::string_view text) {
  const std::optional<uint32_t> value = linux_platform::ParseSysfsNumber(text);
  const std::string_view body = Body(text);
  const bool number = AllDigits(body) && Fits32Bits(body);
  FUZZ_CHECK(value.has_value() == number);
  if (!value) return;
  const std::string_view significant =
      body.substr(std::min(body.find_first_not_of('0'), body.size() - 1));
  FUZZ_CHECK(std::to_string(*value) == significant);
}

void CheckType(std::string_view text) {
  const std::optional<BacklightType> type = linux_platform::ParseBacklightType(text);
  const std::string_view body = Body(text);
  FUZZ_CHECK(type.has_value() == (body == "firmware" || body == "platform" || body == "raw"));
}

void CheckMapping(uint32_t max, int32_t percent) {
  using linux_platform::PercentFromRaw;
  using linux_platform::RawFromPercent;
  const uint32_t raw = RawFromPercent(percent, max);
  FUZZ_CHECK(raw <= max);
  FUZZ_CHECK(RawFromPercent(kPercentMin, max) == 0);
  FUZZ_CHECK(RawFromPercent(kPercentMax, max) == max);
  const int32_t back = PercentFromRaw(raw, max);
  FUZZ_CHECK(back >= kPercentMin && back <= kPercentMax);
  if (max == 0) return;
  FUZZ_CHECK(PercentFromRaw(max, max) == kPercentMax);
  if (max >= static_cast<uint32_t>(kPercentMax))
    FUZZ_CHECK(back == std::clamp(percent, kPercentMin, kPercentMax));
  const std::vector<int32_t> levels = linux_platform::PercentLevels(max);
  FUZZ_CHECK(!levels.empty() && levels.front() == kPercentMin && levels.back() == kPercentMax);
  FUZZ_CHECK(std::is_sorted(levels.begin(), levels.end()));
  FUZZ_CHECK(std::binary_search(levels.begin(), levels.end(), back));
  for (int32_t level : levels)
    FUZZ_CHECK(PercentFromRaw(RawFromPercent(level, max), max) == level);
}

}  // namespace
}  // namespace dimwell::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const uint32_t max = input.ConsumeIntegral<uint32_t>();
  const int32_t percent = input.ConsumeIntegral<int32_t>();
  const std::string text = input.ConsumeRemainingBytesAsString();
  dimwell::fuzz::CheckNumber(text);
  dimwell::fuzz::CheckType(text);
  dimwell::fuzz::CheckMapping(max, percent);
  return 0;
}
