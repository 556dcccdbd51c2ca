#include <gtest/gtest.h>

#include <string>

#include "platform/posix/glibc_locale.h"

namespace dimwell {
namespace {

using namespace std::string_literals;

// Sorting the tree's keys relies on it: texts that differ never compare equal.
TEST(GlibcLocaleTest, OnlyIdenticalTextsCompareEqual) {
  const posix::GlibcLocale locale;
  struct Case {
    std::string less, greater;
  };
  const Case cases[] = {
      {"a", "b"},
      {"a", "a\0b"s},        // collation stops at a NUL; the characters after it still count
      {"x\xFEy", "x\xFFy"},  // two bad bytes that decode alike
      {"\xF7\xEB", "\xF7\xEB\xEF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.less) + " < " + testing::PrintToString(c.greater));
    EXPECT_LT(locale.Compare(c.less, c.greater), 0);
    EXPECT_GT(locale.Compare(c.greater, c.less), 0);
    EXPECT_EQ(locale.Compare(c.less, c.less), 0);
  }
}

}  // namespace
}  // namespace dimwell
