#include "platform/sim/sim_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dimwell::sim {
namespace {

constexpr uint8_t kEdge = SimTextRasteriser::kPartialCoverage;

std::vector<std::vector<int>> Rows(const platform::CoverageImage& image) {
  std::vector<std::vector<int>> rows;
  for (int y = 0; y < image.height; ++y) {
    rows.emplace_back();
    for (int x = 0; x < image.width; ++x)
      rows.back().push_back(image.At(x, y));
  }
  return rows;
}

TEST(SimTextRasteriserTest, MeasuresBoxGlyphsFromTheCellHeight) {
  struct Case {
    std::string face;
    int height;
    std::string text;
    int width, cellHeight;
  };
  const Case cases[] = {
      {"", 6, "42", 6, 6},
      {"", 6, "4 2", 7, 6},       // a blank is a quarter of the cell height wide
      {"", 7, "100", 9, 7},       // widths round down
      {"", 1, "1 0", 3, 1},       // but every glyph is at least one pixel wide
      {"", -9, "0", 5, 11},       // character height 9 plus a leading of 2
      {"", -3, "0", 1, 3},        // a leading below one pixel vanishes
      {"", 0, "0", 8, 16},        // the default height
      {"", 6, "", 0, 6},          // the empty text still has the font's height
      {"Wide", 6, "0 0", 15, 6},  // 200 %
      {"wide", 6, "0", 3, 6},     // face names are exact
  };
  SimTextRasteriser text;
  text.SetFaceWidthPercent("Wide", 200);
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\" at " + std::to_string(c.height) + " in \"" + c.face + "\"");
    const platform::TextExtent extent = text.Measure({c.face, c.height}, c.text);
    EXPECT_EQ(extent.width, c.width);
    EXPECT_EQ(extent.height, c.cellHeight);
  }
}

TEST(SimTextRasteriserTest, AntialiasedOutputShowsPartialCoverageOnEachGlyphsFirstColumn) {
  SimTextRasteriser text;
  const std::vector<int> antialiased = {kEdge, 255, 0, kEdge, 255, 0, 0};
  const std::vector<int> plain = {255, 255, 0, 255, 255, 0, 0};
  // 7 x 7: one column and one row more than the text, which stay empty.
  const auto aaRows = Rows(text.RenderAntialiased({"", 6}, "42", 7, 7));
  const auto plainRows = Rows(text.RenderPlain({"", 6}, "42", 7, 7));
  for (int y = 0; y < 6; ++y) {
    EXPECT_EQ(aaRows[y], antialiased) << "row " << y;
    EXPECT_EQ(plainRows[y], plain) << "row " << y;
  }
  EXPECT_EQ(aaRows[6], std::vector<int>(7, 0));
  EXPECT_EQ(plainRows[6], std::vector<int>(7, 0));
}

TEST(SimTextRasteriserTest, NarrowGlyphsKeepTheirInkAndBlanksHaveNone) {
  SimTextRasteriser text;
  // Height 2: glyphs and blanks one pixel wide.
  EXPECT_EQ(Rows(text.RenderPlain({"", 2}, "1 1", 3, 2)),
            (std::vector<std::vector<int>>{{255, 0, 255}, {255, 0, 255}}));
  EXPECT_EQ(Rows(text.RenderAntialiased({"", 2}, "1 1", 3, 1)),
            (std::vector<std::vector<int>>{{kEdge, 0, kEdge}}));
}

TEST(SimTextRasteriserTest, OutputIsCutAtTheImageEdges) {
  SimTextRasteriser text;
  EXPECT_EQ(Rows(text.RenderAntialiased({"", 6}, "42", 4, 2)),
            (std::vector<std::vector<int>>{{kEdge, 255, 0, kEdge}, {kEdge, 255, 0, kEdge}}));
  EXPECT_TRUE(text.RenderPlain({"", 6}, "42", 0, 0).coverage.empty());
}

}  // namespace
}  // namespace dimwell::sim
