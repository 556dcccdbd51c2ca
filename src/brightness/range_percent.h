// A screen's brightness as a percent of its range: the unit of the step setting and of the tray
// number, whatever the screen's own unit (0..100, 0..255, 0..65535, a panel's levels).
#pragma once

#include <cstdint>

namespace dimwell {

// `value` as a whole percent of the range min..max, rounded to the nearest (halves up); exactly
// `value` for the range 0..100. Outside the range it goes on in proportion; an empty or reversed
// range gives `value` as it is.
int PercentOfRange(int64_t value, int32_t min, int32_t max);
// The value in min..max that makes `percent` of the range, rounded to the nearest (halves up);
// exactly `percent` for the range 0..100, and in proportion outside 0..100.
int64_t ValueOfPercent(int64_t percent, int32_t min, int32_t max);
// What the tray number shows for `value` of a screen of range min..max: `value` itself for the
// range 0..100, else its percent limited to 0..100.
int ShownPercent(int value, int32_t min, int32_t max);

}  // namespace dimwell
