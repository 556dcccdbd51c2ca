/*
 * Pins down how a Variant converts to text, integers, doubles and booleans, how two of them
 * compare, and how its type codes, type names and arrays look from outside. Most tests walk a
 * table of values built through the constructors and compare one conversion with the expected
 * result. A failed conversion is expected as EVariantError, never as a default value. Unset and
 * null values are the exception to strict reading: they convert to zero, false and empty text
 * without raising.
 */
#include "platform/variant.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace dimwell {
namespace {

constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int32_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr uint64_t kUInt64Max = std::numeric_limits<uint64_t>::max();

struct TextCase {
  Variant value;
  std::string text;
};

TEST(VariantTest, TextForms) {
  // Doubles are written with no more digits than needed, so 100.0 loses its fraction and 0.1 shows
  // no rounding noise. An array has no text form and gives empty text instead of raising.
  const std::vector<TextCase> cases = {
      {Variant(), ""},
      {Variant::Null(), ""},
      {Variant(true), "True"},
      {Variant(false), "False"},
      {Variant(-42), "-42"},
      {Variant(uint32_t{4000000000u}), "4000000000"},
      {Variant(int64_t{-9000000000}), "-9000000000"},
      {Variant(kUInt64Max), "18446744073709551615"},
      {Variant(0.1), "0.1"},
      {Variant(1.0 / 3.0), "0.3333333333333333"},
      {Variant(100.0), "100"},
      {Variant(-2.5), "-2.5"},
      {Variant(1e21), "1e+21"},
      {Variant("Display"), "Display"},
      {Variant::Array({Variant(1), Variant(2)}), ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.value.ToString(), c.text) << "expected " << c.text;
}

TEST(VariantTest, UnsetAndNullReadAsZeroFalseAndEmptyText) {
  // Unset is not the same as empty text here: Variant("") raises when read as a number, while
  // these two read as 0.
  for (const Variant& unset : {Variant(), Variant::Null()}) {
    EXPECT_EQ(unset.ToInt(), 0);
    EXPECT_EQ(unset.ToInt64(), 0);
    EXPECT_EQ(unset.ToDouble(), 0.0);
    EXPECT_FALSE(unset.ToBool());
    EXPECT_EQ(unset.ToString(), "");
  }
}

struct IntCase {
  Variant value;
  int32_t expected;
};

TEST(VariantTest, ConvertsToInteger) {
  // Text may have blanks around it and one sign in front. Half to even means that 2.5 goes down to
  // 2, 3.5 goes up to 4 and .5 becomes 0. True counts as -1, not 1.
  const std::vector<IntCase> cases = {
      {Variant("42"), 42},
      {Variant(" -7 "), -7},
      {Variant("+15"), 15},
      {Variant("2147483647"), kInt32Max},
      {Variant("-2147483648"), kInt32Min},
      // Fractions round half to even.
      {Variant("2.5"), 2},
      {Variant("3.5"), 4},
      {Variant("-2.5"), -2},
      {Variant("2.6"), 3},
      {Variant("1e3"), 1000},
      {Variant(".5"), 0},
      {Variant(true), -1},
      {Variant(false), 0},
      {Variant(int64_t{kInt32Min}), kInt32Min},
      {Variant(7.5), 8},
  };
  for (const auto& c : cases) {
    // The text form in the message identifies the failing row.
    EXPECT_EQ(c.value.ToInt(), c.expected) << "for \"" << c.value.ToString() << "\"";
  }
}

TEST(VariantTest, TextThatIsNoNumberThrows) {
  // These include forms that C library parsers accept, such as inf, nan and 0x10, as well as a
  // number followed by letters. 1e999 is well formed but too large for a double, so it must raise
  // instead of becoming infinity.
  for (const char* text :
       {"", "  ", "abc", "12abc", "0x10", "1e", "-", "+", "inf", "nan", "1,5", "+-5", "1e999"}) {
    const Variant value(text);
    EXPECT_THROW(value.ToInt(), EVariantError) << "for \"" << text << "\"";
    EXPECT_THROW(value.ToInt64(), EVariantError) << "for \"" << text << "\"";
    EXPECT_THROW(value.ToDouble(), EVariantError) << "for \"" << text << "\"";
  }
}

TEST(VariantTest, IntegerOutsideItsRangeThrows) {
  // The limits are tested one step outside, and from each source type, because a narrowing cast
  // would silently wrap: 2147483648 would turn into -2147483648.
  EXPECT_THROW(Variant(int64_t{kInt32Max} + 1).ToInt(), EVariantError);
  EXPECT_THROW(Variant(int64_t{kInt32Min} - 1).ToInt(), EVariantError);
  EXPECT_THROW(Variant("2147483648").ToInt(), EVariantError);
  EXPECT_THROW(Variant(uint32_t{2147483648u}).ToInt(), EVariantError);
  EXPECT_THROW(Variant(1e10).ToInt(), EVariantError);
  EXPECT_THROW(Variant(kUInt64Max).ToInt64(), EVariantError);
  // The largest int64_t is about 9.22e18, so this double lies just above it.
  EXPECT_THROW(Variant(9.3e18).ToInt64(), EVariantError);
  EXPECT_THROW(Variant(-1).ToUInt32(), EVariantError);
  EXPECT_THROW(Variant(int64_t{4294967296}).ToUInt32(), EVariantError);
  EXPECT_THROW(Variant::Array({Variant(1)}).ToInt(), EVariantError);

  // The largest value that fits, next to 4294967296 above, which must raise.
  EXPECT_EQ(Variant(int64_t{4294967295}).ToUInt32(), 4294967295u);
  // Integer texts stay exact beyond the 53 bits of a double.
  EXPECT_EQ(Variant("9007199254740993").ToInt64(), int64_t{9007199254740993});
}

TEST(VariantTest, ConvertsToDouble) {
  EXPECT_EQ(Variant(" 1.25 ").ToDouble(), 1.25);
  EXPECT_EQ(Variant("-3e-2").ToDouble(), -0.03);
  EXPECT_EQ(Variant(7).ToDouble(), 7.0);
  // True is -1 as a double too, matching its integer reading.
  EXPECT_EQ(Variant(true).ToDouble(), -1.0);
}

TEST(VariantTest, ConvertsToBoolean) {
  // The words true and false are accepted in either case; other text is read as a number and is
  // true when that is not zero. Text that is neither raises.
  EXPECT_TRUE(Variant("True").ToBool());
  EXPECT_TRUE(Variant("TRUE").ToBool());
  EXPECT_FALSE(Variant("false").ToBool());
  EXPECT_FALSE(Variant("0").ToBool());
  EXPECT_TRUE(Variant("2").ToBool());
  // The fraction must not pass through an integer on the way, where 0.5 would round to 0 and read
  // as false.
  EXPECT_TRUE(Variant("0.5").ToBool());
  EXPECT_FALSE(Variant(0).ToBool());
  EXPECT_TRUE(Variant(-1).ToBool());
  EXPECT_TRUE(Variant(0.25).ToBool());
  EXPECT_THROW(Variant("yes").ToBool(), EVariantError);
  EXPECT_THROW(Variant("").ToBool(), EVariantError);
}

struct EqualityCase {
  Variant left;
  Variant right;
  bool equal;
};

TEST(VariantTest, Equality) {
  // A number against text compares by value if the text reads as a number; otherwise the two are
  // unequal and nothing is raised. Integers must not be compared through a double:
  // 9007199254740993 would round to 9007199254740992 and match wrongly. Nor may -1 equal the
  // largest uint64_t, though their bits agree. Unset equals 0, false and empty text, while null
  // equals another null but neither unset nor 0.
  const std::vector<EqualityCase> cases = {
      {Variant(1), Variant("1"), true},
      {Variant("1"), Variant(1), true},
      {Variant(1), Variant(" 1 "), true},
      {Variant(1.5), Variant("1.5"), true},
      {Variant(1), Variant(1.0), true},
      {Variant(int64_t{5}), Variant(uint32_t{5}), true},
      {Variant(kUInt64Max), Variant("18446744073709551615"), true},
      // Texts compare exactly: no numeric reading, no case folding.
      {Variant("1"), Variant("01"), false},
      {Variant("A"), Variant("a"), false},
      {Variant("abc"), Variant("abc"), true},
      {Variant(1), Variant("abc"), false},
      {Variant(-1), Variant(kUInt64Max), false},
      {Variant(int64_t{9007199254740993}), Variant(9007199254740992.0), false},
      {Variant(0.5), Variant(0), false},
      {Variant(), Variant(0), true},
      {Variant(), Variant(""), true},
      {Variant(), Variant("x"), false},
      {Variant(), Variant(), true},
      {Variant(), Variant(false), true},
      {Variant(true), Variant(-1), true},
      {Variant(true), Variant("True"), true},
      {Variant(false), Variant("yes"), false},
      {Variant::Null(), Variant::Null(), true},
      {Variant::Null(), Variant(), false},
      {Variant::Null(), Variant(0), false},
      {Variant::Array({Variant(1), Variant(2)}), Variant::Array({Variant(1), Variant(2)}), true},
      {Variant::Array({Variant(1), Variant(2)}), Variant::Array({Variant(1), Variant(3)}), false},
      {Variant::Array({}), Variant(), false},
  };
  for (const auto& c : cases) {
    // Just one order is compared per row, which is why the pair of 1 and "1" is listed both ways
    // round.
    EXPECT_EQ(c.left == c.right, c.equal)
        << "\"" << c.left.ToString() << "\" (" << Variant::TypeName(c.left.Type()) << ") vs \""
        << c.right.ToString() << "\" (" << Variant::TypeName(c.right.Type()) << ")";
  }
}

TEST(VariantTest, TypeCodes) {
  EXPECT_EQ(Variant().Type(), varEmpty);
  EXPECT_EQ(Variant::Null().Type(), varNull);
  EXPECT_EQ(Variant(true).Type(), varBoolean);
  EXPECT_EQ(Variant(1).Type(), varInteger);
  EXPECT_EQ(Variant(1u).Type(), varLongWord);
  EXPECT_EQ(Variant(int64_t{1}).Type(), varInt64);
  EXPECT_EQ(Variant(uint64_t{1}).Type(), varUInt64);
  EXPECT_EQ(Variant(1.0).Type(), varDouble);
  EXPECT_EQ(Variant("x").Type(), varUString);
  // An array's code is the element type with the varArray flag added, even when it has no
  // elements.
  EXPECT_EQ(Variant::Array({}, varUString).Type(), varArray | varUString);

  EXPECT_TRUE(Variant(1.0).IsNumeric());
  EXPECT_TRUE(Variant(uint64_t{1}).IsNumeric());
  // IsNumeric looks at the stored type, not at whether a conversion would work: True and "1" both
  // convert to numbers yet are not numeric.
  EXPECT_FALSE(Variant(true).IsNumeric());
  EXPECT_FALSE(Variant("1").IsNumeric());
}

TEST(VariantTest, TypeNames) {
  // Flags are removed before the lookup: 0x4102 without 0x4000 is 0x102, which is 258 and gives
  // UString. A code in a gap of the table gives an empty name, with or without flags.
  const std::vector<std::pair<uint16_t, std::string_view>> names = {
      {0, "Empty"},
      {1, "Null"},
      {2, "SmallInt"},
      {3, "Integer"},
      {4, "Single"},
      {5, "Double"},
      {6, "Currency"},
      {7, "Date"},
      {8, "OleStr"},
      {9, "Dispatch"},
      {10, "Error"},
      {11, "Boolean"},
      {12, "Variant"},
      {13, "Unknown"},
      {16, "ShortInt"},
      {17, "Byte"},
      {18, "Word"},
      {19, "LongWord"},
      {20, "Int64"},
      {21, "UInt64"},
      {36, "Record"},
      {72, "StrArg"},
      {73, "Object"},
      {74, "UStrArg"},
      {256, "String"},
      {257, "Any"},
      {258, "UString"},
      {4095, "TypeMask"},
      // Array and by-reference flags are masked off.
      {0x2003, "Integer"},
      {0x4102, "UString"},
      // Codes outside the table.
      {14, ""},
      {15, ""},
      {22, ""},
      {259, ""},
      {0x2000 | 14, ""},
  };
  for (const auto& [code, name] : names)
    EXPECT_EQ(Variant::TypeName(code), name) << code;
}

TEST(VariantTest, ArrayHasZeroBasedBounds) {
  const Variant value = Variant::Array({Variant(10), Variant(20), Variant(30)});
  // AsArray returns a raw pointer, so the Variant is held in a named variable while it is read.
  const VariantArray* array = value.AsArray();
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(array->DimCount(), 1);
  // Bounds are the lowest and highest index, both inclusive: three items give 0 and 2, and an
  // empty array gives 0 and -1.
  EXPECT_EQ(array->bounds[0], std::make_pair(0, 2));
  ASSERT_EQ(array->items.size(), 3u);
  EXPECT_EQ(array->items[2].ToInt(), 30);
  // No element type was passed, so it follows from the integers in the list.
  EXPECT_EQ(array->elementType, varInteger);

  const Variant emptyValue = Variant::Array({});
  const VariantArray* empty = emptyValue.AsArray();
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->bounds[0], std::make_pair(0, -1));
  // A value that is no array gives a null pointer rather than an exception.
  EXPECT_EQ(Variant(1).AsArray(), nullptr);
}

}  // namespace
}  // namespace dimwell
