// The text rasteriser seam on Windows, with GDI: the extent of a text as GetTextExtentPoint32W
// gives it, and the text drawn white on black with TextOutW into a 32-bit DIB section, whose blue
// channel is then the coverage. The anti-aliased output asks GDI for grey-scale anti-aliasing
// (ANTIALIASED_QUALITY, never ClearType, whose colour fringes are no coverage); the plain output
// for none at all.
//
// An unknown or empty face is GDI's business: it maps the request to a face it has. A GDI object
// that cannot be made (the process ran out of GDI resources) throws std::system_error, so that the
// caller keeps the picture it has.
#pragma once

#include <string_view>

#include "platform/text_rasteriser.h"

namespace dimwell::win32 {

class Win32TextRasteriser final : public platform::TextRasteriser {
 public:
  platform::TextExtent Measure(const platform::FontSpec& font, std::string_view text) override;
  platform::CoverageImage RenderAntialiased(const platform::FontSpec& font, std::string_view text,
                                            int width, int height) override;
  platform::CoverageImage RenderPlain(const platform::FontSpec& font, std::string_view text,
                                      int width, int height) override;
};

}  // namespace dimwell::win32
