// Cryptographic hash seam (the platform's crypto provider).
//
// Contract: Sha1 returns the FIPS 180-4 SHA-1 digest of `data`; it never fails for valid input.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace dimwell::platform {

class Crypto {
 public:
  virtual ~Crypto() = default;
  virtual std::array<uint8_t, 20> Sha1(std::string_view data) = 0;
};

}  // namespace dimwell::platform
