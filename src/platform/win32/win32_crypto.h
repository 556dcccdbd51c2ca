// SHA-1 through the system's CNG provider (bcrypt), in the form that Windows Vista accepts: the
// caller supplies the hash object's memory.
#pragma once

// bcrypt.h needs the types of windows.h before it.
#include <windows.h>

#include <bcrypt.h>

#include "platform/crypto.h"

namespace dimwell::win32 {

class Win32Crypto final : public platform::Crypto {
 public:
  // Opens the SHA-1 provider once for the program's life; throws when the system has none.
  Win32Crypto();
  ~Win32Crypto() override;
  Win32Crypto(const Win32Crypto&) = delete;
  Win32Crypto& operator=(const Win32Crypto&) = delete;

  // Throws std::runtime_error when the provider fails, which valid input never makes it do.
  std::array<uint8_t, 20> Sha1(std::string_view data) override;

 private:
  BCRYPT_ALG_HANDLE algorithm_ = nullptr;
  ULONG hashObjectSize_ = 0;
};

}  // namespace dimwell::win32
