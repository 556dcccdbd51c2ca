#include "platform/linux/backlight/percent_scale.h"

#include <algorithm>

namespace dimwell::linux_platform {
namespace {

// 64 bits: max_brightness may be any 32-bit value, times 100.
constexpr uint64_t kPercentSpan = kPercentMax;

}  // namespace

uint32_t RawFromPercent(int32_t percent, uint32_t max) {
  const uint64_t p = static_cast<uint64_t>(std::clamp(percent, kPercentMin, kPercentMax));
  return static_cast<uint32_t>((p * max + kPercentSpan / 2) / kPercentSpan);
}

int32_t PercentFromRaw(uint32_t raw, uint32_t max) {
  if (max == 0) return kPercentMin;
  const uint64_t r = std::min(raw, max);
  // An odd max can never put the exact quotient on a half, so max / 2 rounds halves up for every
  // max.
  return static_cast<int32_t>((r * kPercentSpan + max / 2) / max);
}

std::vector<int32_t> PercentLevels(uint32_t max) {
  std::vector<int32_t> levels;
  for (int32_t percent = kPercentMin; percent <= kPercentMax; ++percent) {
    const int32_t back = PercentFromRaw(RawFromPercent(percent, max), max);
    if (levels.empty() || levels.back() != back) levels.push_back(back);
  }
  return levels;
}

}  // namespace dimwell::linux_platform
