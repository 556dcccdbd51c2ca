#include "core/str_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/posix/glibc_locale.h"

namespace dimwell {
namespace {

using namespace std::string_literals;

constexpr unsigned kBoth = rfReplaceAll | rfIgnoreCase;

class StrUtilsTest : public ::testing::Test {
 protected:
  posix::GlibcLocale locale_;
};

TEST_F(StrUtilsTest, ReplaceTextFollowsItsFlags) {
  struct Case {
    std::string source, pattern, replacement;
    unsigned flags;
    std::string expected;
  };
  const Case cases[] = {
      {"5%", "%", "", kBoth, "5"},
      {"aXbxc", "x", "-", kBoth, "a-b-c"},
      {"aXbxc", "x", "-", rfIgnoreCase, "a-bxc"},
      {"aXbxc", "x", "-", rfReplaceAll, "aXb-c"},
      {"axbxc", "x", "-", 0, "a-bxc"},
      {"aaaa", "aa", "b", kBoth, "bb"},  // matches never overlap
      {"aaa", "aa", "b", kBoth, "ba"},
      {"", "x", "y", kBoth, ""},
      {"abc", "", "y", kBoth, "abc"},  // an empty pattern never matches
      {"abc", "z", "y", kBoth, "abc"},
      // Unmatched text keeps its case; only matches are compared upper-cased.
      {"Hello WORLD world", "World", "Earth", kBoth, "Hello Earth Earth"},
      {"Hello WORLD world", "World", "Earth", rfReplaceAll, "Hello WORLD world"},
      // NUL is an ordinary character, both in the source and as the pattern.
      {"a\0b\0c"s, "\0"s, "", kBoth, "abc"},
      {"a\0b\0c"s, "\0"s, " ", kBoth, "a b c"},
      {"a\0b\0c"s, "\0"s, "", rfIgnoreCase, "ab\0c"s},
      {"x\0y"s, "X\0Y"s, "z", kBoth, "z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.source + "\" / \"" + c.pattern + "\" flags " + std::to_string(c.flags));
    EXPECT_EQ(ReplaceText(c.source, c.pattern, c.replacement, c.flags, locale_), c.expected);
  }
}

TEST_F(StrUtilsTest, ReplaceTextWorksOnWholeCharacters) {
  // Multi-byte characters before a match must not shift the replaced span.
  EXPECT_EQ(ReplaceText("äöü-x-äöü", "X", "y", kBoth, locale_), "äöü-y-äöü");
  EXPECT_EQ(ReplaceText("Привет, ПРИВЕТ!", "привет", "hi", kBoth, locale_), "hi, hi!");
  // U+0131 (two bytes) upper-cases to I (one byte): the match spans the source's own bytes.
  EXPECT_EQ(ReplaceText("\u0131x\u0131", "I", "i", kBoth, locale_), "ixi");
}

TEST_F(StrUtilsTest, ReplaceTextLeavesBytesThatDoNotDecodeAsTheyAre) {
  struct Case {
    std::string source, pattern, replacement;
    std::string expected;
  };
  const Case cases[] = {
      // Two different bad bytes are two different characters, not both U+FFFD.
      {"a\xFFz", "\xFE", "-", "a\xFFz"},
      {"a\xFFz\xFEq", "\xFE", "-", "a\xFFz-q"},
      {"\x80\x80", "\x80", "x", "xx"},
      // A bad byte is no replacement character either, in the pattern or in the source.
      {"a\uFFFDz", "\xFF", "-", "a\uFFFDz"},
      {"a\xFFz", "\uFFFD", "-", "a\xFFz"},
      // A truncated sequence is its bytes, not the character it would have begun.
      {"\xC3\xA9", "\xC3", "-", "\xC3\xA9"},
      {"x\xC3", "\xC3", "y", "xy"},
      // Bad bytes around a match are copied unchanged, also with ignore case.
      {"\xFFxyz\xFE", "Y", "-", "\xFFx-z\xFE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.source) + " / " + testing::PrintToString(c.pattern));
    EXPECT_EQ(ReplaceText(c.source, c.pattern, c.replacement, kBoth, locale_), c.expected);
  }
}

TEST_F(StrUtilsTest, SplitTextKeepsEmptyPieces) {
  struct Case {
    std::string text, separator;
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
      {"a_b", "_", {"a", "b"}},
      {"5_", "_", {"5", ""}},
      {"_", "_", {"", ""}},
      {"", "_", {""}},
      {"aUIDbUIDUIDc", "UID", {"a", "b", "", "c"}},
      {"aUIDb", "uid", {"aUIDb"}},  // case-sensitive
      {"abc", "", {"abc"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\" at \"" + c.separator + "\"");
    EXPECT_EQ(SplitText(c.text, c.separator), c.pieces);
  }
}

TEST_F(StrUtilsTest, UpperCaseMapsEveryCharacterByTheLocale) {
  EXPECT_EQ(UpperCase("straße ärger 123", locale_), "STRAßE ÄRGER 123");
  EXPECT_EQ(UpperCase("a\0b"s, locale_), "A\0B"s);
  // Bytes that do not decode stay as they are rather than becoming U+FFFD.
  EXPECT_EQ(UpperCase("a\xFFz\xC3", locale_), "A\xFFZ\xC3");
}

TEST_F(StrUtilsTest, SameTextIgnoringCaseComparesWholeTexts) {
  EXPECT_TRUE(SameTextIgnoringCase("Ärger", "äRGER", locale_));
  EXPECT_FALSE(SameTextIgnoringCase("abc", "abd", locale_));
  EXPECT_FALSE(SameTextIgnoringCase("abc", "ab", locale_));
  // Two different bad bytes are different, and neither is U+FFFD.
  EXPECT_FALSE(SameTextIgnoringCase("a\xFF", "A\xFE", locale_));
  EXPECT_FALSE(SameTextIgnoringCase("\xFF", "\uFFFD", locale_));
  EXPECT_TRUE(SameTextIgnoringCase("a\xFF", "A\xFF", locale_));
}

TEST(LocaleFallbackTest, MissingLocaleFallsBackToCUtf8Rules) {
  posix::GlibcLocale locale("xx_NOWHERE.UTF-8");
  EXPECT_EQ(locale.Name(), "C.UTF-8");
  EXPECT_FALSE(locale.Select("xx_NOWHERE.UTF-8"));
  EXPECT_EQ(UpperCase("ärger", locale), "ÄRGER");
}

TEST(Utf8Test, MalformedBytesDecodeToOneReplacementCharacterEach) {
  struct Case {
    std::string bytes;
    std::u32string chars;
  };
  const Case cases[] = {
      {"a€𝄞", U"a€𝄞"},
      {"\xC0\xAF", U"\uFFFD\uFFFD"},                      // overlong form
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},            // surrogate
      {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
      {"\xE2\x82", U"\uFFFD\uFFFD"},                      // cut short
      {"\xE2\x82"
       "a",
       U"\uFFFD\uFFFDa"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeUtf8(c.bytes), c.chars) << c.bytes;
  }
  EXPECT_EQ(EncodeUtf8(U"a€𝄞"), "a€𝄞");
  EXPECT_EQ(EncodeUtf8(std::u32string{0xD800, 0x110000}), "\uFFFD\uFFFD");
}

}  // namespace
}  // namespace dimwell
