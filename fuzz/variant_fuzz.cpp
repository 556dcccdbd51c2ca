// The variant conversions that read texts from WMI, the registry and the tree as numbers and
// booleans. Numbers survive the round trip through their text; the integer conversions agree with
// each other and with numeric equality; a text that converts to a boolean equals that boolean.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/variant.h"
#include "support/fuzz_check.h"

namespace dimwell::fuzz {
namespace {

template <typename Convert>
auto Try(Convert convert) -> std::optional<decltype(convert())> {
  try {
    return convert();
  } catch (const EVariantError&) {
    return std::nullopt;
  }
}

void CheckText(const std::string& text) {
  const Variant v(text);
  const auto i64 = Try([&] { return v.ToInt64(); });
  const auto i32 = Try([&] { return v.ToInt(); });
  const auto u32 = Try([&] { return v.ToUInt32(); });
  const auto real = Try([&] { return v.ToDouble(); });
  const auto flag = Try([&] { return v.ToBool(); });

  // The narrower conversions are the wider one within their ranges.
  if (i32) FUZZ_CHECK(i64 && *i64 == *i32);
  if (u32) FUZZ_CHECK(i64 && *i64 == static_cast<int64_t>(*u32));
  if (i64 && *i64 >= INT32_MIN && *i64 <= INT32_MAX) FUZZ_CHECK(i32 && *i32 == *i64);
  if (i64 && *i64 >= 0 && *i64 <= UINT32_MAX) FUZZ_CHECK(u32 && *u32 == *i64);
  // A text that is a number at all reads as a double.
  if (i64 || i32 || u32) FUZZ_CHECK(real.has_value());
  if (real) {
    FUZZ_CHECK(std::isfinite(*real));
    // A text with a fraction or an exponent is read as the double itself (whole-number texts are
    // read exactly, which a double may not hold).
    if (text.find_first_of(".eE") != std::string::npos) FUZZ_CHECK(v == Variant(*real));
    // A number is never unequal to itself through its text.
    FUZZ_CHECK(Variant(Variant(*real).ToString()) == Variant(*real));
  }
  // A whole number in the text equals the integer it converts to.
  if (i64 && text.find_first_of(".eE") == std::string::npos) FUZZ_CHECK(v == Variant(*i64));
  if (flag) FUZZ_CHECK(v == Variant(*flag));
  if (!real && !flag) FUZZ_CHECK(!(v == Variant(0)) || text.empty());
}

void CheckNumbers(int64_t i, uint64_t u, double d) {
  FUZZ_CHECK(Variant(Variant(i).ToString()).ToInt64() == i);
  FUZZ_CHECK(Variant(Variant(u).ToString()) == Variant(u));
  FUZZ_CHECK(Variant(i) == Variant(Variant(i).ToString()));
  if (std::isfinite(d)) {
    const std::string text = Variant(d).ToString();
    FUZZ_CHECK(Variant(text).ToDouble() == d);
    FUZZ_CHECK(Variant(text) == Variant(d));
  }
  // Booleans read as -1 and 0, and as the texts True and False.
  FUZZ_CHECK(Variant(true).ToInt() == -1 && Variant(false).ToInt() == 0);
  FUZZ_CHECK(Variant(Variant(i != 0).ToString()).ToBool() == (i != 0));
}

}  // namespace
}  // namespace dimwell::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dimwell;
  FuzzedDataProvider input(data, size);
  const int64_t i = input.ConsumeIntegral<int64_t>();
  const uint64_t u = input.ConsumeIntegral<uint64_t>();
  const double d = input.ConsumeFloatingPoint<double>();
  fuzz::CheckNumbers(i, u, d);
  fuzz::CheckText(input.ConsumeRemainingBytesAsString());
  return 0;
}
