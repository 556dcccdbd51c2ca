// The crypto provider of the POSIX backends: SHA-1 through OpenSSL's libcrypto.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/crypto.h"

namespace dimwell::posix {

class OpenSslCrypto final : public platform::Crypto {
 public:
  std::array<uint8_t, 20> Sha1(std::string_view data) override;
};

}  // namespace dimwell::posix
