/*
 * Checks the core helpers for rounding, colours, architecture, file versions and the language
 * name, mostly through tables of an input and its expected result. The rounding tests feed values
 * up to the ends of the 64-bit range and expect either an exact 32-bit multiple or an exception.
 * The colour tests go from text to value and back. The helpers that ask the system get a
 * SimSystemInfo, whose fields are set before the call because the helper reads its answer from
 * there.
 */
#include "core/utils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "platform/sim/sim_system.h"

namespace dimwell {
namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

TEST(RoundToMultipleTest, RoundsTowardsTheNextMultipleOnEitherSide) {
  struct Case {
    int32_t a, b, up, down;
  };
  // The expected values are the quotient rounded up or down, times b, so a negative b swaps the
  // two directions. For 7 and -5 the quotient is -1.4: rounded up it is -1 and gives 5, rounded
  // down it is -2 and gives 10.
  const Case cases[] = {
      {7, 5, 10, 5},         {10, 5, 10, 10},       {-3, 5, 0, -5},
      {-7, 5, -5, -10},      {0, 5, 0, 0},          {7, -5, 5, 10},
      {kMax, 1, kMax, kMax}, {kMin, 1, kMin, kMin}, {kMin, 2, kMin, kMin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " to a multiple of " + std::to_string(c.b));
    EXPECT_EQ(RoundUpToMultiple(c.a, c.b), c.up);
    EXPECT_EQ(RoundDownToMultiple(c.a, c.b), c.down);
  }
}

TEST(RoundToMultipleTest, ProductOutsideThe32BitRangeRaisesIntOverflow) {
  // 2147483647 rounded up to an even number is 2147483648, one past the range. The second case
  // needs -2147483649, and in the third the negative step turns rounding down into going up, to
  // 2147483648 again.
  EXPECT_THROW(RoundUpToMultiple(kMax, 2), EIntOverflow);
  EXPECT_THROW(RoundDownToMultiple(kMin, 3), EIntOverflow);
  EXPECT_THROW(RoundDownToMultiple(kMax, -2), EIntOverflow);
  // The neighbours that just fit must not raise.
  EXPECT_EQ(RoundDownToMultiple(kMax, 2), kMax - 1);
  EXPECT_EQ(RoundUpToMultiple(kMax, -2), kMax - 1);
  EXPECT_EQ(RoundUpToMultiple(kMin, -1), kMin);
}

// A wheel step is a value plus or minus the step, summed in 64 bits so that it cannot overflow on
// the way: the rounding takes any such sum and either gives the exact multiple or raises.
TEST(RoundToMultipleTest, SumsBeyondThe32BitRangeRoundExactlyOrRaiseIntOverflow) {
  constexpr int64_t kBelowMin = int64_t{kMin} - 1;
  constexpr int64_t kAboveMax = int64_t{kMax} + 1;
  // An empty optional in a row stands for an expected EIntOverflow in that direction.
  constexpr std::optional<int32_t> kOverflow;
  struct Case {
    const char* label;
    int64_t a;
    int32_t b;
    std::optional<int32_t> up, down;
  };
  // Up and down are judged separately, since one may fit while the other does not: 2147483648 with
  // step 3 goes down to 2147483646 but up to 2147483649. The lowest 64-bit value with step -1 is
  // listed because its quotient does not fit in 64 bits either.
  const Case cases[] = {
      {"a notch down from 0x80000000 as a stored int", int64_t{kMin} - 5, 5, kOverflow, kOverflow},
      {"a notch up from the largest int", int64_t{kMax} + 5, 5, kOverflow, kOverflow},
      {"just below the range, up to its bottom", kBelowMin, 2, kMin, kOverflow},
      {"just above the range, down into it", kAboveMax, 3, kOverflow, kMax - 1},
      {"2^32 exactly", int64_t{1} << 32, 7, kOverflow, kOverflow},
      {"the lowest 64-bit value", std::numeric_limits<int64_t>::min(), -1, kOverflow, kOverflow},
      {"the highest 64-bit value", std::numeric_limits<int64_t>::max(), kMin, kOverflow, kOverflow},
      {"step of kMin", -1, kMin, kMin, 0},
      {"odd divisor", 1'000'000'007, 97, 1'000'000'063, 999'999'966},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.up) {
      EXPECT_EQ(RoundUpToMultiple(c.a, c.b), *c.up);
    } else {
      EXPECT_THROW(RoundUpToMultiple(c.a, c.b), EIntOverflow);
    }
    if (c.down) {
      EXPECT_EQ(RoundDownToMultiple(c.a, c.b), *c.down);
    } else {
      EXPECT_THROW(RoundDownToMultiple(c.a, c.b), EIntOverflow);
    }
  }
}

TEST(RoundToMultipleTest, ZeroStepIsRejected) {
  // A step of 0 raises a different exception from an overflow, also when the value itself is 0.
  EXPECT_THROW(RoundUpToMultiple(7, 0), std::invalid_argument);
  EXPECT_THROW(RoundDownToMultiple(0, 0), std::invalid_argument);
}

TEST(HexToColorTest, ReadsRgbTextAsBgrColorValue) {
  struct Case {
    const char* text;
    int32_t color;
  };
  // Text is red, green, blue, while the value holds red in its lowest byte: FF8000 becomes
  // 0x0080FF. Rejected text gives -1, which is also the value of FFFFFFFF.
  const Case cases[] = {
      {"FF8000", 0x0080FF},
      {"ffffff", 0xFFFFFF},
      {"00ff7f", 0x7FFF00},
      {"1", 0x010000},               // short text: leading zeros implied
      {"000000000000FF", 0xFF0000},  // any number of leading zeros
      {"1000000", 0x1000000},        // above 0xFFFFFF: not swapped
      {"7FFFFFFF", kMax},
      {"80000000", kMin},  // top bit set counts negative
      {"FFFFFFFF", -1},
      {"", -1},
      {"GG0000", -1},
      {"100000000", -1},  // more than 32 bits
      {" FF", -1},
      {"FF ", -1},
      {"-1", -1},
      {"+1", -1},
      {"0x10", -1},
      {"$10", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    EXPECT_EQ(HexToColor(c.text), c.color);
  }
}

TEST(ColorToHexTest, WritesRedGreenBlueInUpperCaseIgnoringTheTopByte) {
  EXPECT_EQ(ColorToHex(0x0080FF), "FF8000");
  EXPECT_EQ(ColorToHex(0), "000000");
  // The cast is needed because the literal is above the int32_t range. The low byte 0C is red and
  // comes first; FE is dropped.
  EXPECT_EQ(ColorToHex(static_cast<int32_t>(0xFE0A0B0C)), "0C0B0A");
  EXPECT_EQ(ColorToHex(HexToColor("00ff7f")), "00FF7F");
}

TEST(IsWin64Test, TrueOnlyForX64) {
  struct Case {
    platform::Architecture architecture;
    bool win64;
  };
  const Case cases[] = {
      {platform::Architecture::X64, true},
      {platform::Architecture::X86, false},
      {platform::Architecture::Arm64, false},
      {platform::Architecture::Other, false},
  };
  // One system serves all rows, so each row sets the architecture before asking. Arm64 must give
  // false although it is a 64-bit platform.
  sim::SimSystemInfo system;
  for (const Case& c : cases) {
    system.architecture = c.architecture;
    EXPECT_EQ(IsWin64(system), c.win64) << static_cast<int>(c.architecture);
  }
}

TEST(FileVersionTextTest, JoinsTheFourPartsOrGivesEmptyText) {
  sim::SimSystemInfo system;
  EXPECT_EQ(FileVersionText(system, system.ExecutablePath()), "0.1.0.0");

  system.fileVersions["C:\\tool.exe"] = {1, 5, 0, 33};
  EXPECT_EQ(FileVersionText(system, "C:\\tool.exe"), "1.5.0.33");
  system.fileVersions["C:\\tool.exe"] = {65535, 0, 0, 65535};
  EXPECT_EQ(FileVersionText(system, "C:\\tool.exe"), "65535.0.0.65535");

  // A path with no entry in fileVersions gives empty text, not 0.0.0.0.
  EXPECT_EQ(FileVersionText(system, "C:\\no-resource.dll"), "");
}

TEST(UILanguageNameTest, GivesTheSystemNameLimitedTo100Characters) {
  sim::SimSystemInfo system;
  EXPECT_EQ(UILanguageName(system), "English (United States)");

  // Two-byte characters: the limit counts characters, not bytes.
  std::string exactly100;
  for (int i = 0; i < 100; ++i)
    exactly100 += "я";
  system.uiLanguageName = exactly100;
  EXPECT_EQ(UILanguageName(system), exactly100);
  // This is 101 characters in 201 bytes, so exactly the final z must go.
  system.uiLanguageName = exactly100 + "z";
  EXPECT_EQ(UILanguageName(system), exactly100);
}

}  // namespace
}  // namespace dimwell
