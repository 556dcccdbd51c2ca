/*
 * Hashes the bytes in one EVP_Digest call and throws when libcrypto fails or reports a length
 * other than 20, so no partial digest is returned.
 */
#include "platform/posix/openssl_crypto.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace dimwell::posix {

std::array<uint8_t, 20> OpenSslCrypto::Sha1(std::string_view data) {
  std::array<uint8_t, 20> digest{};
  unsigned int length = 0;
  if (EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_sha1(), nullptr) != 1 ||
      length != digest.size()) {
    throw std::runtime_error("OpenSSL could not compute a SHA-1 digest");
  }
  return digest;
}

}  // namespace dimwell::posix
