#include "devices/device_table.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/posix/glibc_locale.h"
#include "platform/posix/openssl_crypto.h"

namespace dimwell {
namespace {

TEST(GetPnpFromInstanceNameTest, DropsTheWmiIndexAfterTheLastUid) {
  struct Case {
    std::string instanceName, pnp;
  };
  const Case cases[] = {
      {"DISPLAY\\ABC1234\\4&1a2b3c&0&UID4353_0", "DISPLAY\\ABC1234\\4&1a2b3c&0&UID4353"},
      {"DISPLAY\\ABC1234\\4&1a2b3c&0&0_0", "DISPLAY\\ABC1234\\4&1a2b3c&0&0_0"},  // no UID
      {"DISPLAY\\ABC1234\\UID1_2_3", "DISPLAY\\ABC1234\\UID1_2_3"},              // three pieces
      {"DISPLAY\\ABC1234\\UID5_", "DISPLAY\\ABC1234\\UID5"},                 // trailing underscore
      {"DISPLAY\\ABC1234\\UID1_2\\UID9", "DISPLAY\\ABC1234\\UID1_2\\UID9"},  // last UID decides
      // Every occurrence goes, whatever its case, and becomes the upper-case form.
      {"DISPLAY\\uid7_1\\UID7_1", "DISPLAY\\UID7\\UID7"},
  };
  const posix::GlibcLocale locale;
  for (const Case& c : cases) {
    EXPECT_EQ(GetPnpFromInstanceName(c.instanceName, locale), c.pnp) << c.instanceName;
  }
}

TEST(GetDeviceKeyTest, IsTheSha1DigestInLowerCaseHex) {
  struct Case {
    std::string pnp, key;
  };
  const Case cases[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
  };
  posix::OpenSslCrypto crypto;
  for (const Case& c : cases) {
    EXPECT_EQ(GetDeviceKey(crypto, c.pnp), c.key) << c.pnp;
  }
}

}  // namespace
}  // namespace dimwell
