// SHA-1 of the device keys through Qt's own QCryptographicHash. Qt is loaded anyway; OpenSSL's
// digest would add its providers' set-up to the tray program's resident memory (over 2 MB).
#pragma once

#include "platform/crypto.h"

namespace dimwell::linux_qt {

class QtCrypto final : public platform::Crypto {
 public:
  std::array<uint8_t, 20> Sha1(std::string_view data) override;
};

}  // namespace dimwell::linux_qt
