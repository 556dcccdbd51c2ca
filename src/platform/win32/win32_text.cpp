#include "platform/win32/win32_text.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/win32/last_error.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"

namespace dimwell::win32 {

namespace {

// Measuring uses the quality of an ordinary canvas font. GDI keeps a font's advance widths the
// same for every quality, so the drawn text covers what was measured.
constexpr DWORD kMeasureQuality = DEFAULT_QUALITY;
constexpr COLORREF kInk = RGB(255, 255, 255);
constexpr int kBytesPerPixel = 4;
// In a 32-bit DIB a pixel is stored blue, green, red, unused; white ink on black leaves the same
// value in all three colour bytes, so any of them is the coverage.
constexpr int kBlueByte = 0;

UniqueGdiObject CreateTextFont(const platform::FontSpec& font, DWORD quality) {
  const std::wstring face = Widen(font.face);
  UniqueGdiObject created(CreateFontW(font.height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                      DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                      quality, DEFAULT_PITCH | FF_DONTCARE, face.c_str()));
  if (!created) ThrowLastError("CreateFontW");
  return created;
}

UniqueDc CreateMemoryDc() {
  UniqueDc dc(CreateCompatibleDC(nullptr));
  if (!dc) ThrowLastError("CreateCompatibleDC");
  return dc;
}

// An object selected into a DC for the lifetime of the selection; the DC gets its former object
// back before the object or the DC is deleted, as GDI requires.
class Selection {
 public:
  Selection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {
    if (previous_ == nullptr || previous_ == HGDI_ERROR) ThrowLastError("SelectObject");
  }
  ~Selection() { SelectObject(dc_, previous_); }
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// A top-down 32-bit DIB section of width x height pixels, all black.
UniqueGdiObject CreateBlackCanvas(HDC dc, int width, int height, void*& bits) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // negative: the first row in memory is the top one
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  UniqueGdiObject canvas(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!canvas) ThrowLastError("CreateDIBSection");
  std::memset(bits, 0, static_cast<size_t>(width) * height * kBytesPerPixel);
  return canvas;
}

platform::CoverageImage Render(const platform::FontSpec& font, std::string_view text, int width,
                               int height, DWORD quality) {
  platform::CoverageImage image{std::max(width, 0), std::max(height, 0), {}};
  image.coverage.assign(static_cast<size_t>(image.width) * image.height, 0);
  if (image.coverage.empty()) return image;
  const UniqueDc dc = CreateMemoryDc();
  void* bits = nullptr;
  const UniqueGdiObject canvas = CreateBlackCanvas(dc.Get(), image.width, image.height, bits);
  const UniqueGdiObject fontObject = CreateTextFont(font, quality);
  const Selection canvasSelected(dc.Get(), canvas.Get());
  const Selection fontSelected(dc.Get(), fontObject.Get());
  SetTextColor(dc.Get(), kInk);
  SetBkMode(dc.Get(), TRANSPARENT);
  const std::wstring wide = Widen(text);
  if (!TextOutW(dc.Get(), 0, 0, wide.c_str(), static_cast<int>(wide.size()))) {
    ThrowLastError("TextOutW");
  }
  // GDI may still hold drawing calls in its batch; the pixels are read directly.
  GdiFlush();
  const auto* pixels = static_cast<const uint8_t*>(bits);
  for (size_t i = 0; i < image.coverage.size(); ++i)
    image.coverage[i] = pixels[i * kBytesPerPixel + kBlueByte];
  return image;
}

}  // namespace

platform::TextExtent Win32TextRasteriser::Measure(const platform::FontSpec& font,
                                                  std::string_view text) {
  const UniqueDc dc = CreateMemoryDc();
  const UniqueGdiObject fontObject = CreateTextFont(font, kMeasureQuality);
  const Selection fontSelected(dc.Get(), fontObject.Get());
  const std::wstring wide = Widen(text);
  SIZE extent{};
  if (!GetTextExtentPoint32W(dc.Get(), wide.c_str(), static_cast<int>(wide.size()), &extent)) {
    ThrowLastError("GetTextExtentPoint32W");
  }
  return {extent.cx, extent.cy};
}

platform::CoverageImage Win32TextRasteriser::RenderAntialiased(const platform::FontSpec& font,
                                                               std::string_view text, int width,
                                                               int height) {
  return Render(font, text, width, height, ANTIALIASED_QUALITY);
}

platform::CoverageImage Win32TextRasteriser::RenderPlain(const platform::FontSpec& font,
                                                         std::string_view text, int width,
                                                         int height) {
  return Render(font, text, width, height, NONANTIALIASED_QUALITY);
}

}  // namespace dimwell::win32
