#include "platform/linux/identity/edid.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace dimwell::linux_platform {
namespace {

constexpr std::array<uint8_t, 8> kHeader = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
// Bytes 8-9: the maker's id, big-endian, three letters of five bits each ('A' = 1) below a
// reserved zero bit. Bytes 10-11: the maker's product code, little-endian.
//
// Real monitors carry codes outside 1-26 as well. They are spelled by the same rule, the code
// counted from the character before 'A', as the keys of earlier versions spell them: 0 is '@', 27
// '[', 29 ']', 30 '^' and 31 '_'. Code 28 would give a backslash, which separates the parts of the
// identity string (screens/screen_identity.h) and would cut the model code in two; it stands as '_'
// (the program must still tell the screens apart, not spell the id).
constexpr size_t kMakerOffset = 8;
constexpr size_t kProductOffset = 10;
constexpr int kLetterBits = 5;
constexpr unsigned kLetterMask = 0x1F;
constexpr unsigned kBackslashCode = 28;
constexpr char kBackslashStandIn = '_';

char MakerLetter(unsigned code) {
  return code == kBackslashCode ? kBackslashStandIn : static_cast<char>('A' - 1 + code);
}

}  // namespace

std::optional<std::string> EdidModelCode(std::span<const uint8_t> edid) {
  if (edid.size() < kEdidBlockSize || !std::equal(kHeader.begin(), kHeader.end(), edid.begin())) {
    return std::nullopt;
  }
  const unsigned maker = (unsigned{edid[kMakerOffset]} << 8) | edid[kMakerOffset + 1];
  std::string code;
  for (int shift = 2 * kLetterBits; shift >= 0; shift -= kLetterBits) {
    code += MakerLetter((maker >> shift) & kLetterMask);
  }
  const unsigned product = (unsigned{edid[kProductOffset + 1]} << 8) | edid[kProductOffset];
  std::array<char, 5> hex{};
  std::snprintf(hex.data(), hex.size(), "%04X", product);
  return code + hex.data();
}

}  // namespace dimwell::linux_platform
