// The smaller parts of the Linux platform: the colour values of the colour dialog and the digest.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/linux/qt/qt_color_dialog.h"
#include "platform/linux/qt/qt_crypto.h"
#include "platform/posix/openssl_crypto.h"

namespace dimwell::linux_qt {
namespace {

TEST(ColorValueTest, ValuesAreBlueGreenRed) {
  struct Case {
    int32_t value;
    int red, green, blue;
  };
  for (const Case c :
       {Case{0x000000FF, 255, 0, 0}, Case{0x0000FF00, 0, 255, 0}, Case{0x00FF0000, 0, 0, 255},
        Case{0x00123456, 0x56, 0x34, 0x12}, Case{0x00FFFFFF, 255, 255, 255}}) {
    const QColor color = FromColorValue(c.value);
    EXPECT_EQ(color.red(), c.red) << std::hex << c.value;
    EXPECT_EQ(color.green(), c.green) << std::hex << c.value;
    EXPECT_EQ(color.blue(), c.blue) << std::hex << c.value;
    EXPECT_EQ(ToColorValue(color), c.value);
  }
}

TEST(ColorValueTest, InvalidValuesStartAtBlack) {
  for (const int32_t value : {-1, 0x01000000, 0x7FFFFFFF, -0x1000000})
    EXPECT_EQ(ToColorValue(FromColorValue(value)), 0) << value;
}

// The device key is the SHA-1 digest of the screen's path: Qt's digest is the published algorithm
// (FIPS 180 test vectors) and gives every key OpenSSL's gives, bytes beyond ASCII included.
TEST(QtCryptoTest, DigestsAreSha1AsOpenSslComputesIt) {
  QtCrypto qt;
  posix::OpenSslCrypto openSsl;
  const auto hex = [](const std::array<uint8_t, 20>& digest) {
    std::string text;
    for (const uint8_t byte : digest) {
      constexpr const char* kDigits = "0123456789abcdef";
      text += kDigits[byte >> 4];
      text += kDigits[byte & 0xF];
    }
    return text;
  };
  EXPECT_EQ(hex(qt.Sha1("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(hex(qt.Sha1("")), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  const std::string nul("a\0b", 3);
  for (const std::string& data : {std::string("DISPLAY\\DEL41A8\\5&1c2d3e4f&0&UID4352"),
                                  std::string(1000, 'x'), std::string("\xD0\x9C\xFF"), nul})
    EXPECT_EQ(qt.Sha1(data), openSsl.Sha1(data));
}

}  // namespace
}  // namespace dimwell::linux_qt
