/*
 * Converts design pixels to the window's DPI and keeps the fonts made for it. Font() creates each
 * combination of face, height and weight once and returns the same handle until ChangeDpi hands
 * the whole store to the caller.
 */
#include "platform/win32/views/dpi_context.h"

#include <utility>

#include "platform/win32/last_error.h"
#include "platform/win32/system_function.h"
#include "platform/win32/views/native_window.h"
#include "platform/win32/wide_text.h"
#include "settings/settings_form.h"

namespace dimwell::win32::views {

namespace {

using GetDpiForWindowFunction = UINT WINAPI(HWND);

}  // namespace

UINT WindowDpi(HWND window) {
  // Looked up on the first call only; the result, null included, is kept for the later ones.
  static const auto getDpiForWindow =
      SystemFunction<GetDpiForWindowFunction>(L"user32.dll", "GetDpiForWindow");
  if (getDpiForWindow != nullptr) return getDpiForWindow(window);
  const WindowDc dc(window);
  return static_cast<UINT>(GetDeviceCaps(dc.Get(), LOGPIXELSY));
}

// At 144 DPI a control at left 3 with width 3 spans 5 to 9, and its neighbour at 6 starts at 9. A
// width scaled by itself would be 5 and reach 10, over the neighbour.
RECT DpiContext::Scale(const ui::Bounds& bounds) const {
  return {Scale(bounds.left), Scale(bounds.top), Scale(bounds.left + bounds.width),
          Scale(bounds.top + bounds.height)};
}

HFONT DpiContext::Font(const platform::FontSpec& font, int weight) {
  const bool windowFont = font.face.empty();
  // The empty face is resolved before the search, so it shares its entry with a request that names
  // the window's font and height.
  FontKey key{windowFont ? kFormFontName : font.face, windowFont ? kFormFontHeight : font.height,
              weight};
  const auto found = fonts_.find(key);
  if (found != fonts_.end()) return static_cast<HFONT>(found->second.Get());
  const std::wstring face = Widen(key.face);
  UniqueGdiObject created(CreateFontW(Scale(key.height), 0, 0, 0, weight, FALSE, FALSE, FALSE,
                                      DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                      DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.c_str()));
  if (!created) ThrowLastError("CreateFontW");
  const HFONT handle = static_cast<HFONT>(created.Get());
  fonts_.emplace(std::move(key), std::move(created));
  return handle;
}

DpiContext::Fonts DpiContext::ChangeDpi(UINT dpi) {
  dpi_ = dpi;
  // The keys hold heights at 96 DPI, so a font left in the store would be found again at the wrong
  // size.
  return std::exchange(fonts_, {});
}

}  // namespace dimwell::win32::views
