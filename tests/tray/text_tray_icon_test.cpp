/*
 * Draws texts into a simulated notification area and compares the icon pixel by pixel, using
 * character art to keep the expected pictures readable. The icon under test owns a font and a set
 * of offsets; changing either through its reference makes the icon redraw, and a redraw shows up
 * as one ModifyIcon call in the area. The simulated text output has fixed glyph shapes, so every
 * picture can be worked out from the font height, the offsets and the icon size. The helpers for
 * colours, line splitting and the application icon are tested separately.
 */
#include "tray/text_tray_icon.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/sim/sim_event_loop.h"
#include "platform/sim/sim_text.h"
#include "platform/sim/sim_tray.h"
#include "tray/application_icon.h"

namespace dimwell {
namespace {

using ShellCall = sim::SimNotificationArea::ShellCall;
using Art = std::vector<std::string>;

constexpr ColorValue kInk = 0x0000FF;    // red, as 0x00BBGGRR
constexpr ColorValue kFrame = 0xFF0000;  // blue
// Pixels are 0xAARRGGBB while colours hold red in the lowest byte, so red and blue change places:
// 0x0000FF becomes 0xFFFF0000.
constexpr uint32_t kInkPixel = 0xFFFF0000;
constexpr uint32_t kFramePixel = 0xFF0000FF;
// An edge pixel keeps the full ink colour and carries the coverage in its alpha byte; the colour
// is not premultiplied. The coverage is widened to uint32_t first because shifting a promoted int
// by 24 could reach the sign bit.
constexpr uint32_t kPartialInkPixel =
    uint32_t{sim::SimTextRasteriser::kPartialCoverage} << 24 | (kInkPixel & 0xFFFFFF);

// '.' transparent, '#' ink, '+' anti-aliased ink edge, 'B' frame, '?' anything else.
Art ToArt(const ArgbImage& image) {
  // Starting from '?' makes any unexpected pixel value break the comparison instead of passing as
  // transparent.
  Art art(image.height, std::string(image.width, '?'));
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const uint32_t pixel = image.At(x, y);
      if (pixel == 0) art[y][x] = '.';
      if (pixel == kInkPixel) art[y][x] = '#';
      if (pixel == kPartialInkPixel) art[y][x] = '+';
      if (pixel == kFramePixel) art[y][x] = 'B';
    }
  }
  return art;
}

// The icon uses the area, loop and text output by reference, so it is declared last: built after
// them and destroyed before them. Making it visible and setting its colours causes shell calls of
// its own, which the constructor clears so that tests count from zero.
class TextTrayIconTest : public ::testing::Test {
 protected:
  TextTrayIconTest() {
    area.smallIconSize = {8, 8};
    icon.Font().SetColor(kInk);
    icon.SetBorderColor(kFrame);
    icon.SetIconVisible(true);
    area.ClearCalls();
  }
  size_t Draws() const { return area.CountCalls(ShellCall::ModifyIcon); }

  sim::SimEventLoop loop;
  sim::SimNotificationArea area;
  sim::SimTextRasteriser text;
  TextTrayIcon icon{area, loop, text};
};

TEST_F(TextTrayIconTest, RendersTheTextAsSpecifiedForEachLayout) {
  struct Case {
    const char* name;
    int side;
    std::string text;
    int height;
    int offsetX, offsetY, lineDistance;
    bool border;
    Art art;
  };
  // A glyph is half the font height wide and its last column is blank. For "42" at height 6 the
  // text is 2 * 3 = 6 wide, so it starts at column (8 - 6) / 2 = 1 and row (8 - 6) / 2 = 1.
  // Offsets are added after centring: "7" starts at (8 - 3) / 2 = 2, and an offset of -3 puts it
  // at -1, which leaves just its second column visible. At height 10 the top row is -1, and the
  // scratch image holds 8 rows, so the last icon row stays empty.
  const Case cases[] = {
      {"two digits centred",
       8,
       "42",
       6,
       0,
       0,
       0,
       false,
       {"........", ".+#.+#..", ".+#.+#..", ".+#.+#..", ".+#.+#..", ".+#.+#..", ".+#.+#..",
        "........"}},
      {"one digit centred",
       8,
       "7",
       6,
       0,
       0,
       0,
       false,
       {"........", "..+#....", "..+#....", "..+#....", "..+#....", "..+#....", "..+#....",
        "........"}},
      {"offsets move the text",
       8,
       "7",
       6,
       2,
       -1,
       0,
       false,
       {"....+#..", "....+#..", "....+#..", "....+#..", "....+#..", "....+#..", "........",
        "........"}},
      {"what an offset moves past the edge is cut off",
       8,
       "7",
       6,
       -3,
       0,
       0,
       false,
       {"........", "#.......", "#.......", "#.......", "#.......", "#.......", "#.......",
        "........"}},
      // (8 - 9) / 2 truncates to 0; rounding down would cut the first column.
      {"a text one pixel too wide starts at 0",
       8,
       "100",
       6,
       0,
       0,
       0,
       false,
       {"........", "+#.+#.+#", "+#.+#.+#", "+#.+#.+#", "+#.+#.+#", "+#.+#.+#", "+#.+#.+#",
        "........"}},
      // 12 wide at -2: the scratch image holds only the first 8 columns of the text, so the
      // last two columns stay empty although the text would reach them.
      {"a wider text loses its end at the scratch image", 8, "100", 8, 0, 0, 0, false,
       Art(8, "#.+##...")},
      {"a taller text is cut at both ends",
       8,
       "7",
       10,
       0,
       0,
       0,
       false,
       {".+###...", ".+###...", ".+###...", ".+###...", ".+###...", ".+###...", ".+###...",
        "........"}},
      {"the border covers the outermost pixels, text included",
       8,
       "42",
       8,
       0,
       0,
       0,
       true,
       {"BBBBBBBB", "B##.+##B", "B##.+##B", "B##.+##B", "B##.+##B", "B##.+##B", "B##.+##B",
        "BBBBBBBB"}},
      {"an empty text is fully transparent", 8, "", 6, 0, 0, 0, false, Art(8, "........")},
      // Plain output: no partial edges. Each line is centred on its own width, the block of
      // two lines of 4 + 1 pixels in the height of 10.
      {"two lines",
       10,
       "10\r7",
       4,
       0,
       0,
       1,
       false,
       {"...#.#....", "...#.#....", "...#.#....", "...#.#....", "..........", "....#.....",
        "....#.....", "....#.....", "....#.....", ".........."}},
      {"a closing carriage return adds an empty line below",
       8,
       "1\r",
       3,
       0,
       0,
       0,
       false,
       {"........", "...#....", "...#....", "...#....", "........", "........", "........",
        "........"}},
  };
  // One icon serves all the cases, so each case sets every property, or values from the case
  // before would leak into its picture.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    area.smallIconSize = {c.side, c.side};
    TextOffsets options;
    options.SetOffsetX(c.offsetX);
    options.SetOffsetY(c.offsetY);
    options.SetLineDistance(c.lineDistance);
    icon.SetOptions(options);
    icon.SetBorder(c.border);
    icon.Font().SetHeight(c.height);
    // The text comes last because setting it draws even when it is unchanged; that draw sees all
    // the settings above.
    icon.SetText(c.text);
    EXPECT_EQ(ToArt(area.IconImage()), c.art);
    // The picture handed to the shell and the one the icon reports must be the same.
    EXPECT_EQ(area.IconImage(), icon.TextBitmap());
  }
}

// The first call of each setter brings the property to the value, the second repeats it, and the
// repeat must draw exactly once. The Font and Options cases pass the icon its own object, so
// assignment from itself has to work too.
TEST_F(TextTrayIconTest, TextPropertySettersDrawEvenWithTheSameValue) {
  const std::vector<std::pair<const char*, std::function<void()>>> setters = {
      {"Text", [&] { icon.SetText("5"); }},
      {"Color", [&] { icon.SetColor(kColorNone); }},
      {"Border", [&] { icon.SetBorder(false); }},
      {"BorderColor", [&] { icon.SetBorderColor(kFrame); }},
      {"Font", [&] { icon.SetFont(icon.Font()); }},
      {"Options", [&] { icon.SetOptions(icon.Options()); }},
  };
  for (const auto& [name, set] : setters) {
    SCOPED_TRACE(name);
    set();
    area.ClearCalls();
    set();
    EXPECT_EQ(Draws(), 1u);
  }
}

// These setters act on the objects the icon hands out by reference, and the icon learns of a
// change through their notification. Setting 3 twice must stay silent the second time; going to 4
// must draw once.
TEST_F(TextTrayIconTest, FontMembersAndOffsetOptionsDrawOnlyWhenTheyChange) {
  const std::vector<std::pair<const char*, std::function<void(int)>>> members = {
      {"Name", [&](int v) { icon.Font().SetName("Face" + std::to_string(v)); }},
      {"Height", [&](int v) { icon.Font().SetHeight(v); }},
      {"Color", [&](int v) { icon.Font().SetColor(v); }},
      {"OffsetX", [&](int v) { icon.Options().SetOffsetX(v); }},
      {"OffsetY", [&](int v) { icon.Options().SetOffsetY(v); }},
      {"LineDistance", [&](int v) { icon.Options().SetLineDistance(v); }},
  };
  for (const auto& [name, set] : members) {
    SCOPED_TRACE(name);
    set(3);
    area.ClearCalls();
    set(3);
    EXPECT_EQ(Draws(), 0u);
    set(4);
    EXPECT_EQ(Draws(), 1u);
  }
}

TEST(TextOffsetsTest, OnChangeFiresOnlyOnARealChange) {
  TextOffsets options;
  int changes = 0;
  options.SetOnChange([&changes] { ++changes; });
  // Zero is the starting value, so these two calls change nothing.
  options.SetOffsetX(0);
  options.SetLineDistance(0);
  EXPECT_EQ(changes, 0);
  options.SetOffsetY(-2);
  options.SetOffsetY(-2);
  options.SetLineDistance(1);
  // One change from the first -2 and one from the line distance; the repeated -2 does not count.
  EXPECT_EQ(changes, 2);

  TextOffsets source;
  source.SetOffsetX(5);
  options.Assign(source);  // the owner draws once by itself
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(options.OffsetX(), 5);
  // Assign replaces all three values, so the earlier -2 and the line distance of 1 are overwritten
  // by the source's zeros.
  EXPECT_EQ(options.OffsetY(), 0);
  EXPECT_EQ(options.LineDistance(), 0);
}

TEST_F(TextTrayIconTest, AssignedFontAndOptionsAreCopies) {
  TextFont font;
  font.SetName("Copied");
  font.SetHeight(6);
  font.SetColor(kInk);
  icon.SetFont(font);
  font.SetHeight(2);
  EXPECT_EQ(icon.Font().Name(), "Copied");
  EXPECT_EQ(icon.Font().Height(), 6);

  TextOffsets options;
  options.SetOffsetX(1);
  icon.SetOptions(options);
  options.SetOffsetX(2);
  EXPECT_EQ(icon.Options().OffsetX(), 1);
  // The copied options still draw on change.
  area.ClearCalls();
  // Assigning options must not replace the icon's own change notification with that of the source,
  // which has none.
  icon.Options().SetOffsetX(3);
  EXPECT_EQ(Draws(), 1u);
}

// The ink comes from the font's colour. The icon's own colour is stored and returned, but has no
// part in the drawing.
TEST_F(TextTrayIconTest, ColorIsKeptButChangesNothingInThePicture) {
  icon.Font().SetHeight(6);
  icon.SetText("42");
  const ArgbImage before = area.IconImage();
  icon.SetColor(kColorWhite);
  EXPECT_EQ(icon.Color(), kColorWhite);
  EXPECT_EQ(area.IconImage(), before);
}

TEST(ColorToArgbTest, TakesTheLowThreeBytesAndShowsNegativeValuesInWhite) {
  struct Case {
    ColorValue color;
    uint32_t pixel;
  };
  // 0x563412 is blue 56, green 34, red 12 and so gives 0xFF123456. In 0x1000080 the byte above the
  // lowest three is dropped, which leaves red 80. The result is opaque in every case.
  const Case cases[] = {
      {0x0000FF, 0xFFFF0000},      {0x563412, 0xFF123456},   {kColorBlack, 0xFF000000},
      {0x1000080, 0xFF800000},     {kColorNone, 0xFFFFFFFF}, {-1, 0xFFFFFFFF},
      {kColorBtnFace, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColorToArgb(c.color), c.pixel) << std::hex << c.color;
  }
}

TEST_F(TextTrayIconTest, AnUnreadableColourDrawsTheNumberInWhite) {
  icon.Font().SetHeight(6);
  icon.Font().SetColor(-1);
  icon.SetText("7");
  // Same layout as the centred single digit: row 1 is the first text row, column 3 is full ink and
  // column 2 is the edge, white at alpha 0x80.
  EXPECT_EQ(area.IconImage().At(3, 1), 0xFFFFFFFFu);
  EXPECT_EQ(area.IconImage().At(2, 1), 0x80FFFFFFu);
}

TEST(SplitTextLinesTest, SplitsAtEveryCarriageReturn) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  // A text with n carriage returns gives n + 1 lines, so the empty text is one empty line and a
  // closing return adds another. Line feeds do not split and stay in their line.
  const Case cases[] = {
      {"", {""}},         {"42", {"42"}},         {"4\r2", {"4", "2"}},
      {"4\r", {"4", ""}}, {"\r\r", {"", "", ""}}, {"4\r\n2", {"4", "\n2"}},
      {"4\n2", {"4\n2"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SplitTextLines(c.text), c.lines);
}

TEST_F(TextTrayIconTest, TheApplicationIconStaysUntilTheNextDraw) {
  area.smallIconSize = {16, 16};
  icon.ShowApplicationIcon();
  EXPECT_EQ(area.IconImage(), ApplicationIcon({16, 16}));
  // Passing time alone must not bring the text back; the next draw does.
  loop.Advance(1000);
  EXPECT_EQ(area.IconImage(), ApplicationIcon({16, 16}));
  icon.SetText("5");
  EXPECT_EQ(area.IconImage(), icon.TextBitmap());
}

// The row numbers follow the size: at 16 pixels the upper ray crosses row 1 and the gap row 3, at
// 32 pixels rows 3 and 7.
TEST(ApplicationIconTest, IsASymmetricSunWithRaysApartFromItsDisc) {
  struct Case {
    platform::IconSize size;
    int rayRow;  // a row across the upper ray, in the middle column
    int gapRow;  // a row between the disc and the upper ray
  };
  const Case cases[] = {{{16, 16}, 1, 3}, {{32, 32}, 3, 7}};
  constexpr uint32_t kOpaqueSun = 0xFFFFC020;
  for (const Case& c : cases) {
    const int w = c.size.width, h = c.size.height;
    SCOPED_TRACE(w);
    const ArgbImage sun = ApplicationIcon(c.size);
    // The size is asserted before any pixel is read, since the reads below depend on it.
    ASSERT_EQ(sun.width, w);
    ASSERT_EQ(sun.height, h);
    EXPECT_EQ(sun.At(w / 2, h / 2), kOpaqueSun);
    EXPECT_EQ(sun.At(w / 2, c.rayRow), kOpaqueSun);
    EXPECT_EQ(sun.At(w / 2, c.gapRow), 0u);
    EXPECT_EQ(sun.At(0, 0), 0u);
    EXPECT_EQ(sun.At(w - 1, h - 1), 0u);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // Mirrored left to right, top to bottom and along the diagonal. With an even side the
        // centre lies between two pixels, so x pairs with w - 1 - x; the diagonal check needs a
        // square icon.
        ASSERT_EQ(sun.At(x, y), sun.At(w - 1 - x, y)) << x << "," << y;
        ASSERT_EQ(sun.At(x, y), sun.At(x, h - 1 - y)) << x << "," << y;
        ASSERT_EQ(sun.At(x, y), sun.At(y, x)) << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace dimwell
