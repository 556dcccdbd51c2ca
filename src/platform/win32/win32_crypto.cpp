/*
 * Computes SHA-1 digests through CNG. The constructor opens the provider and asks once how much
 * memory a hash object needs; each Sha1 call then allocates that much, creates a hash in it, feeds
 * the input and finishes into 20 bytes. Calls share only the provider handle and that size, both
 * left unchanged after construction.
 */
#include "platform/win32/win32_crypto.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/win32/unique_handle.h"

namespace dimwell::win32 {
namespace {

struct HashHandleTraits {
  static BCRYPT_HASH_HANDLE Invalid() { return nullptr; }
  static void Close(BCRYPT_HASH_HANDLE hash) { BCryptDestroyHash(hash); }
};
using UniqueHashHandle = UniqueHandle<BCRYPT_HASH_HANDLE, HashHandleTraits>;

// CNG answers NTSTATUS codes, not Win32 error codes: they go into the message in hexadecimal.
void Check(NTSTATUS status, const char* call) {
  if (BCRYPT_SUCCESS(status)) return;
  // Eleven characters: "0x", eight digits and the terminator, which sizeof counts in the literal.
  char code[sizeof("0x12345678")];
  std::snprintf(code, sizeof(code), "0x%08lX", static_cast<unsigned long>(status));
  throw std::runtime_error(std::string(call) + " failed with status " + code);
}

}  // namespace

Win32Crypto::Win32Crypto() {
  Check(BCryptOpenAlgorithmProvider(&algorithm_, BCRYPT_SHA1_ALGORITHM, nullptr, 0),
        "BCryptOpenAlgorithmProvider");
  ULONG written = 0;
  const NTSTATUS status = BCryptGetProperty(algorithm_, BCRYPT_OBJECT_LENGTH,
                                            reinterpret_cast<PUCHAR>(&hashObjectSize_),
                                            sizeof(hashObjectSize_), &written, 0);
  // A constructor that throws gets no destructor call, so the provider is closed here before Check
  // throws.
  if (!BCRYPT_SUCCESS(status)) {
    BCryptCloseAlgorithmProvider(algorithm_, 0);
    Check(status, "BCryptGetProperty");
  }
}

Win32Crypto::~Win32Crypto() {
  BCryptCloseAlgorithmProvider(algorithm_, 0);
}

std::array<uint8_t, 20> Win32Crypto::Sha1(std::string_view data) {
  // Declared before the hash handle and so destroyed after it: the hash uses this memory until
  // BCryptDestroyHash.
  std::vector<UCHAR> hashObject(hashObjectSize_);
  BCRYPT_HASH_HANDLE created = nullptr;
  Check(BCryptCreateHash(algorithm_, &created, hashObject.data(), hashObjectSize_, nullptr, 0, 0),
        "BCryptCreateHash");
  const UniqueHashHandle hash(created);
  // BCryptHashData takes a 32-bit length: longer input goes in pieces.
  constexpr size_t kLargestPiece = std::numeric_limits<ULONG>::max();
  // The call only reads the input, though its parameter is not const.
  auto* bytes = reinterpret_cast<PUCHAR>(const_cast<char*>(data.data()));
  for (size_t done = 0; done < data.size();) {
    // With a 64-bit size_t, 5,000,000,000 bytes go as 4,294,967,295 and then 705,032,705. Empty
    // input skips the loop and yields the digest of no data.
    const size_t piece = std::min(data.size() - done, kLargestPiece);
    Check(BCryptHashData(hash.Get(), bytes + done, static_cast<ULONG>(piece), 0), "BCryptHashData");
    done += piece;
  }
  std::array<uint8_t, 20> digest{};
  Check(BCryptFinishHash(hash.Get(), digest.data(), static_cast<ULONG>(digest.size()), 0),
        "BCryptFinishHash");
  return digest;
}

}  // namespace dimwell::win32
