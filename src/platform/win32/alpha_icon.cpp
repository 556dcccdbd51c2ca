#include "platform/win32/alpha_icon.h"

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/win32/last_error.h"

namespace dimwell::win32 {

namespace {

constexpr uint32_t kAlphaBits = 0xFF000000;
// CreateBitmap takes the rows of a monochrome bitmap padded to 16-bit words.
constexpr int kMaskRowAlignmentBits = 16;
constexpr int kBitsPerByte = 8;
constexpr uint8_t kLeftmostPixelBit = 0x80;

UniqueGdiObject CreateColourBitmap(const ArgbImage& picture) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = picture.width;
  info.bmiHeader.biHeight = -picture.height;  // negative: top row first, as the picture has it
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  UniqueGdiObject bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap) ThrowLastError("CreateDIBSection");
  // 0xAARRGGBB stored little-endian is blue, green, red, alpha: the byte order of a 32-bit DIB.
  std::memcpy(bits, picture.pixels.data(), picture.pixels.size() * sizeof(uint32_t));
  return bitmap;
}

// Set bits mark the pixels through which the background shows.
UniqueGdiObject CreateMaskBitmap(const ArgbImage& picture) {
  const size_t rowBytes =
      static_cast<size_t>((picture.width + kMaskRowAlignmentBits - 1) / kMaskRowAlignmentBits *
                          kMaskRowAlignmentBits / kBitsPerByte);
  std::vector<uint8_t> bits(rowBytes * picture.height, 0);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      if ((picture.At(x, y) & kAlphaBits) != 0) continue;
      bits[y * rowBytes + x / kBitsPerByte] |= kLeftmostPixelBit >> (x % kBitsPerByte);
    }
  }
  UniqueGdiObject mask(CreateBitmap(picture.width, picture.height, 1, 1, bits.data()));
  if (!mask) ThrowLastError("CreateBitmap");
  return mask;
}

}  // namespace

UniqueIcon CreateAlphaIcon(const ArgbImage& picture) {
  const UniqueGdiObject colour = CreateColourBitmap(picture);
  const UniqueGdiObject mask = CreateMaskBitmap(picture);
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmMask = static_cast<HBITMAP>(mask.Get());
  info.hbmColor = static_cast<HBITMAP>(colour.Get());
  // The icon takes copies of both bitmaps, so they go when this function ends.
  UniqueIcon icon(CreateIconIndirect(&info));
  if (!icon) ThrowLastError("CreateIconIndirect");
  return icon;
}

}  // namespace dimwell::win32
