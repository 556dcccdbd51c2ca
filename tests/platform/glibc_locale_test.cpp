#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "platform/posix/glibc_locale.h"
#include "platform/posix/openssl_crypto.h"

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
      {"e", "\xC3\xA9"},  // an ASCII text against one that has to be decoded
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.less) + " < " + testing::PrintToString(c.greater));
    EXPECT_LT(locale.Compare(c.less, c.greater), 0);
    EXPECT_GT(locale.Compare(c.greater, c.less), 0);
    EXPECT_EQ(locale.Compare(c.less, c.less), 0);
  }
}

// The device keys of the simulated machines are SHA-1 digests, as on Windows.
TEST(OpenSslCryptoTest, Sha1OfTheStandardVectors) {
  posix::OpenSslCrypto crypto;
  const auto hex = [](const std::array<uint8_t, 20>& digest) {
    std::string text;
    for (const uint8_t b : digest) {
      text += "0123456789abcdef"[b >> 4];
      text += "0123456789abcdef"[b & 0xF];
    }
    return text;
  };
  EXPECT_EQ(hex(crypto.Sha1("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(hex(crypto.Sha1("")), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

}  // namespace
}  // namespace dimwell
