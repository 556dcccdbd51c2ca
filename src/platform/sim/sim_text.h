// Simulated text rasteriser with box glyphs whose sizes follow from the font height alone, so that
// a test can work out every pixel of a rendered text by hand.
//
// Metrics, for the cell height c of a font (see CellHeight) and the width percent p of its face
// (100 unless set with SetFaceWidthPercent):
//  - every byte of the text is one glyph (texts are short ASCII numbers in practice);
//  - a blank is max(c * p / 400, 1) pixels wide, any other glyph max(c * p / 200, 1), so at 100 %
//    a digit is c / 2 wide and a blank c / 4;
//  - the text's height is c, also for the empty text (as GetTextExtentPoint32 answers).
//
// Rendering draws each glyph as an ink box of the full cell height from the glyph's left edge. Its
// last column stays blank as the space between letters, unless the glyph is one pixel wide; a blank
// draws no ink. Plain output gives every ink pixel coverage 255; anti-aliased output gives the
// first ink column of each glyph kPartialCoverage instead, as if the glyph's edge fell inside that
// column. Example, height 6 at 100 %: "42" measures 6 x 6 and renders, per row, as [edge, 255, 0,
// edge, 255, 0] with edge = 128 anti-aliased and 255 plain.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/sim/sim_fault.h"
#include "platform/text_rasteriser.h"

namespace dimwell::sim {

class SimTextRasteriser final : public platform::TextRasteriser {
 public:
  // Cell height of the face's default size, for a font height of 0.
  static constexpr int kDefaultCellHeight = 16;
  // Coverage of a glyph's first ink column in anti-aliased output.
  static constexpr uint8_t kPartialCoverage = 128;
  static constexpr uint8_t kFullCoverage = 255;
  static constexpr int kNormalWidthPercent = 100;

  // The cell height for a font height in the Windows convention: a positive height is the cell
  // height itself; a negative one is the character height -h, to which the internal leading of
  // a quarter of it (rounded down) is added; 0 gives kDefaultCellHeight.
  static int CellHeight(int height);

  platform::TextExtent Measure(const platform::FontSpec& font, std::string_view text) override;
  platform::CoverageImage RenderAntialiased(const platform::FontSpec& font, std::string_view text,
                                            int width, int height) override;
  platform::CoverageImage RenderPlain(const platform::FontSpec& font, std::string_view text,
                                      int width, int height) override;

  // Gives the glyphs of `face` (exact spelling) `percent` % of the normal width, so that tests
  // can tell faces apart; other faces, the empty one included, keep 100 %.
  void SetFaceWidthPercent(std::string face, int percent);

  // Armed: the next measuring or drawing throws, as GDI may when it runs out of resources.
  SimFault fault;

 private:
  int GlyphWidth(const platform::FontSpec& font, char glyph) const;
  platform::CoverageImage Render(const platform::FontSpec& font, std::string_view text, int width,
                                 int height, uint8_t edgeCoverage) const;

  std::map<std::string, int, std::less<>> widthPercents_;
};

}  // namespace dimwell::sim
