// Brightness in percent, as the program counts it, onto a backlight's raw range 0..max and back.
//
// Both directions round to the nearest value (halves up), so 0 and 100 meet 0 and max exactly.
// With max >= 100 every percent survives the round trip percent -> raw -> percent. With a
// coarser range (max < 100) several percents share one raw value; only the percents that some
// raw value reads back as survive it, and those are the panel's levels: the program then only
// sends levels, so that what it sends is what it reads back. An on/off backlight (max 1) has two
// levels, fewer than the program takes for a level list of its own: it may send any percent, and
// reads back 0 below 50 and 100 from 50 on.
#pragma once

#include <cstdint>
#include <vector>

namespace dimwell::linux_platform {

inline constexpr int32_t kPercentMin = 0;
inline constexpr int32_t kPercentMax = 100;

// `percent` is limited to 0..100; a max of 0 (no range at all) gives 0.
uint32_t RawFromPercent(int32_t percent, uint32_t max);
// `raw` is limited to 0..max; a max of 0 gives 0.
int32_t PercentFromRaw(uint32_t raw, uint32_t max);
// The percents that survive the round trip, ascending: 0..100 for max >= 100.
std::vector<int32_t> PercentLevels(uint32_t max);

}  // namespace dimwell::linux_platform
