// The settings window's DPI and its fonts at that DPI.
//
// The window is designed at 96 DPI: every position, size and font height of the component model is
// in pixels at that DPI. The program is per-monitor DPI aware, so the window scales them to the DPI
// of the monitor it is on, and again when it moves to a monitor with another DPI.
#pragma once

#include <windows.h>

#include <compare>
#include <map>
#include <string>

#include "platform/text_rasteriser.h"
#include "platform/win32/unique_handle.h"
#include "ui/controls.h"

namespace dimwell::win32::views {

inline constexpr UINT kDesignDpi = USER_DEFAULT_SCREEN_DPI;

// The DPI of the monitor the window is on. GetDpiForWindow came with Windows 10 1607; before it a
// window has the system DPI, which its DC reports.
UINT WindowDpi(HWND window);

class DpiContext {
 public:
  struct FontKey {
    std::string face;
    int height;
    int weight;
    auto operator<=>(const FontKey&) const = default;
  };
  using Fonts = std::map<FontKey, UniqueGdiObject>;

  explicit DpiContext(UINT dpi) : dpi_(dpi) {}

  UINT Dpi() const { return dpi_; }
  int Scale(int designPixels) const { return MulDiv(designPixels, dpi_, kDesignDpi); }
  // The edges are scaled rather than the size, so that controls that touch at 96 DPI still touch.
  RECT Scale(const ui::Bounds& bounds) const;
  // `font` (its height at 96 DPI) at this DPI; an empty face is the window's font. The font lives
  // until the DPI changes.
  HFONT Font(const platform::FontSpec& font, int weight = FW_NORMAL);
  // Switches to `dpi`. The fonts of the former DPI are handed back: the controls still use them
  // until they have been given the new ones.
  [[nodiscard]] Fonts ChangeDpi(UINT dpi);

 private:
  UINT dpi_;
  Fonts fonts_;
};

}  // namespace dimwell::win32::views
