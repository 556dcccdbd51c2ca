// The text rasteriser seam with Qt: QFontMetrics measures, QPainter draws white text into a
// transparent ARGB image, whose alpha is then the coverage (Qt anti-aliases text on an image with
// an alpha channel in grey scale, never sub-pixel). The plain output asks for no anti-aliasing at
// all (QFont::NoAntialias). Measuring and drawing use the same font on the same kind of device, so
// a text measured W wide covers W pixels.
//
// The Windows font-height convention maps onto Qt's pixel size: a negative height is the
// character height, which is Qt's pixel size; a positive one is the cell height, ascent plus
// descent, for which the largest pixel size whose cell fits is chosen; 0 is the face's default
// size. An unknown face is Qt's business: it substitutes a face it has (fontconfig's choice).
//
// Needs a QGuiApplication.
#pragma once

#include <string_view>

#include "platform/text_rasteriser.h"

class QFont;

namespace dimwell::linux_qt {

class QtTextRasteriser final : public platform::TextRasteriser {
 public:
  platform::TextExtent Measure(const platform::FontSpec& font, std::string_view text) override;
  platform::CoverageImage RenderAntialiased(const platform::FontSpec& font, std::string_view text,
                                            int width, int height) override;
  platform::CoverageImage RenderPlain(const platform::FontSpec& font, std::string_view text,
                                      int width, int height) override;
};

// The Qt font for `font`: face, pixel size after the height convention above, and anti-aliasing.
QFont ToQFont(const platform::FontSpec& font, bool antialiased);

}  // namespace dimwell::linux_qt
