#include "brightness/range_percent.h"

#include <algorithm>

namespace dimwell {
namespace {

// numerator / denominator rounded to the nearest whole number, halves up; denominator > 0.
int64_t RoundedQuotient(int64_t numerator, int64_t denominator) {
  const int64_t twice = 2 * numerator + denominator;
  const int64_t quotient = twice / (2 * denominator);
  // Division truncates towards 0; the floor is one less for a negative inexact quotient.
  return twice % (2 * denominator) != 0 && twice < 0 ? quotient - 1 : quotient;
}

}  // namespace

int PercentOfRange(int64_t value, int32_t min, int32_t max) {
  if (max <= min) return static_cast<int>(value);
  return static_cast<int>(RoundedQuotient((value - min) * 100, int64_t{max} - min));
}

int64_t ValueOfPercent(int64_t percent, int32_t min, int32_t max) {
  if (max <= min) return min;
  return min + RoundedQuotient(percent * (int64_t{max} - min), 100);
}

int ShownPercent(int value, int32_t min, int32_t max) {
  if (min == 0 && max == 100) return value;
  return std::clamp(PercentOfRange(value, min, max), 0, 100);
}

}  // namespace dimwell
