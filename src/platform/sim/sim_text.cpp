/*
 * Works out text sizes and coverage images by integer arithmetic on the font height and the face's
 * width percent. Measuring and both ways of drawing share the same cell height and glyph widths,
 * so a text drawn into an image of its measured size fits exactly. The public calls check the
 * fault before any work, and the two drawing calls differ only in the coverage they pass for a
 * glyph's first column.
 */
#include "platform/sim/sim_text.h"

#include <algorithm>
#include <utility>

namespace dimwell::sim {

namespace {

// A quarter of the character height is the internal leading of the simulated faces.
constexpr int kLeadingDivisor = 4;
// Normal glyphs are half the cell height wide, blanks a quarter: percent of the cell height x 2.
constexpr int kGlyphWidthDivisor = 200;
constexpr int kBlankWidthDivisor = 400;

}  // namespace

int SimTextRasteriser::CellHeight(int height) {
  if (height > 0) return height;
  // -12 gives 12 + 3 = 15; -10 gives 10 + 2 = 12, as the quarter is rounded down.
  if (height < 0) return -height + -height / kLeadingDivisor;
  return kDefaultCellHeight;
}

void SimTextRasteriser::SetFaceWidthPercent(std::string face, int percent) {
  widthPercents_[std::move(face)] = percent;
}

int SimTextRasteriser::GlyphWidth(const platform::FontSpec& font, char glyph) const {
  const auto found = widthPercents_.find(font.face);
  const int percent = found == widthPercents_.end() ? kNormalWidthPercent : found->second;
  const int divisor = glyph == ' ' ? kBlankWidthDivisor : kGlyphWidthDivisor;
  // Multiplies before dividing to lose nothing early: a cell of 15 at 100 % gives 1500 / 200 = 7.
  // The minimum of 1 keeps very small glyphs from having no width and landing on top of each
  // other.
  return std::max(CellHeight(font.height) * percent / divisor, 1);
}

platform::TextExtent SimTextRasteriser::Measure(const platform::FontSpec& font,
                                                std::string_view text) {
  fault.Check();
  platform::TextExtent extent{0, CellHeight(font.height)};
  for (char glyph : text)
    extent.width += GlyphWidth(font, glyph);
  return extent;
}

platform::CoverageImage SimTextRasteriser::RenderAntialiased(const platform::FontSpec& font,
                                                             std::string_view text, int width,
                                                             int height) {
  fault.Check();
  return Render(font, text, width, height, kPartialCoverage);
}

platform::CoverageImage SimTextRasteriser::RenderPlain(const platform::FontSpec& font,
                                                       std::string_view text, int width,
                                                       int height) {
  fault.Check();
  return Render(font, text, width, height, kFullCoverage);
}

platform::CoverageImage SimTextRasteriser::Render(const platform::FontSpec& font,
                                                  std::string_view text, int width, int height,
                                                  uint8_t edgeCoverage) const {
  platform::CoverageImage image{width, height,
                                std::vector<uint8_t>(static_cast<size_t>(width) * height, 0)};
  // An image lower than the cell cuts the glyphs off at the bottom; a higher one keeps its lower
  // rows blank.
  const int inkRows = std::min(CellHeight(font.height), height);
  int left = 0;
  for (char glyph : text) {
    const int glyphWidth = GlyphWidth(font, glyph);
    if (glyph != ' ') {
      const int inkColumns = std::max(glyphWidth - 1, 1);
      // Stops at the image's right edge, so a text wider than the image is cut off and a glyph
      // that starts beyond the edge draws nothing.
      for (int x = left; x < std::min(left + inkColumns, width); ++x) {
        const uint8_t coverage = x == left ? edgeCoverage : kFullCoverage;
        // The image is stored row by row from the top without padding, so pixel (x, y) is at y *
        // width + x.
        for (int y = 0; y < inkRows; ++y)
          image.coverage[static_cast<size_t>(y) * width + x] = coverage;
      }
    }
    // Blanks advance too, which is why this stands outside the ink branch.
    left += glyphWidth;
  }
  return image;
}

}  // namespace dimwell::sim
