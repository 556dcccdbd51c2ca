/*
 * Computes SHA-1 with Qt and returns the digest as a fixed array, throwing when Qt gives no digest
 * of that size.
 */
#include "platform/linux/qt/qt_crypto.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <algorithm>
#include <stdexcept>

namespace dimwell::linux_qt {

std::array<uint8_t, 20> QtCrypto::Sha1(std::string_view data) {
  // fromRawData copies nothing; data only has to outlive this one call.
  const QByteArray digest =
      QCryptographicHash::hash(QByteArray::fromRawData(data.data(), static_cast<int>(data.size())),
                               QCryptographicHash::Sha1);
  std::array<uint8_t, 20> result{};
  if (static_cast<size_t>(digest.size()) != result.size()) {
    throw std::runtime_error("Qt could not compute a SHA-1 digest");
  }
  std::copy(digest.begin(), digest.end(), result.begin());
  return result;
}

}  // namespace dimwell::linux_qt
