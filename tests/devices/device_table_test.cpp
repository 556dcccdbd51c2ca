/*
 * Checks GetDeviceKey, run over the OpenSSL digest, against published SHA-1 results.
 */
#include "devices/device_table.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/posix/openssl_crypto.h"

namespace dimwell {
namespace {

TEST(GetDeviceKeyTest, IsTheSha1DigestInLowerCaseHex) {
  struct Case {
    std::string pnp, key;
  };
  // The 56-character text takes two SHA-1 blocks: with one padding byte and the 8-byte length it
  // needs 65 bytes, over 64.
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
