// Text measuring and drawing with Qt: what is measured is what is drawn, the two qualities give
// the coverage they promise, heights follow the Windows convention, and any face draws something.
#include "platform/linux/qt/qt_text.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QStringList>
#include <ostream>
#include <string>
#include <vector>

#include "platform/linux/qt/qt_font_registry.h"

namespace dimwell::linux_qt {
namespace {

// A face every Debian machine with the test dependencies has (fonts-dejavu-core).
constexpr const char* kFace = "DejaVu Sans";

int InkColumns(const platform::CoverageImage& image, int fromX) {
  int columns = 0;
  for (int x = fromX; x < image.width; ++x) {
    for (int y = 0; y < image.height; ++y) {
      if (image.At(x, y) != 0) {
        ++columns;
        break;
      }
    }
  }
  return columns;
}

bool HasInk(const platform::CoverageImage& image) {
  return InkColumns(image, 0) > 0;
}

struct TextCase {
  platform::FontSpec font;
  std::string text;
};

void PrintTo(const TextCase& c, std::ostream* os) {
  *os << '"' << c.font.face << "\" " << c.font.height << " \"" << c.text << '"';
}

class QtTextTest : public testing::TestWithParam<TextCase> {
 protected:
  QtTextRasteriser text_;
};

TEST_P(QtTextTest, DrawnTextStaysWithinItsMeasuredExtent) {
  const TextCase& c = GetParam();
  const platform::TextExtent extent = text_.Measure(c.font, c.text);
  ASSERT_GT(extent.width, 0);
  ASSERT_GT(extent.height, 0);
  // A margin to the right that must stay empty, and a cut image that must not grow.
  constexpr int kMargin = 8;
  for (const bool antialiased : {true, false}) {
    const platform::CoverageImage wide =
        antialiased ? text_.RenderAntialiased(c.font, c.text, extent.width + kMargin, extent.height)
                    : text_.RenderPlain(c.font, c.text, extent.width + kMargin, extent.height);
    EXPECT_EQ(wide.width, extent.width + kMargin);
    EXPECT_EQ(wide.height, extent.height);
    EXPECT_TRUE(HasInk(wide)) << "antialiased " << antialiased;
    EXPECT_EQ(InkColumns(wide, extent.width), 0)
        << "ink beyond the measured width, antialiased " << antialiased;
  }
}

TEST_P(QtTextTest, PlainCoverageIsInkOrNothingAndAntialiasedHasGreys) {
  const TextCase& c = GetParam();
  const platform::TextExtent extent = text_.Measure(c.font, c.text);
  const platform::CoverageImage plain =
      text_.RenderPlain(c.font, c.text, extent.width, extent.height);
  for (const uint8_t value : plain.coverage)
    ASSERT_TRUE(value == 0 || value == 255) << int{value};
  const platform::CoverageImage smooth =
      text_.RenderAntialiased(c.font, c.text, extent.width, extent.height);
  int greys = 0;
  for (const uint8_t value : smooth.coverage)
    greys += value != 0 && value != 255 ? 1 : 0;
  EXPECT_GT(greys, 0);
}

INSTANTIATE_TEST_SUITE_P(FacesAndHeights, QtTextTest,
                         testing::Values(TextCase{{kFace, -9}, "100"}, TextCase{{kFace, -12}, "42"},
                                         TextCase{{kFace, 16}, "7"}, TextCase{{kFace, 30}, "88"},
                                         TextCase{{"No Such Face Anywhere", -11}, "55"},
                                         TextCase{{kFace, 0}, "3"}, TextCase{{"", -10}, "64"}));

TEST(QtTextHeightTest, NegativeHeightIsThePixelSize) {
  for (const int height : {8, 9, 11, 16, 24})
    EXPECT_EQ(ToQFont({kFace, -height}, true).pixelSize(), height);
}

TEST(QtTextHeightTest, PositiveHeightIsTheCellHeight) {
  QtTextRasteriser text;
  for (const int height : {10, 12, 15, 16, 20, 32}) {
    const QFont font = ToQFont({kFace, height}, true);
    const QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
    QFont larger = font;
    larger.setPixelSize(font.pixelSize() + 1);
    const QFontMetrics next(larger, &device);
    // The largest size whose cell fits: the cell is the height, unless no size gives it exactly.
    EXPECT_LE(text.Measure({kFace, height}, "0").height, height);
    EXPECT_GT(next.ascent() + next.descent(), height) << "a larger size would fit " << height;
    // Character height below the cell height: a positive height gives a smaller face than the
    // same negative one.
    EXPECT_LT(font.pixelSize(), ToQFont({kFace, -height}, true).pixelSize());
  }
}

TEST(QtTextHeightTest, EmptyOrNegativeCanvasGivesAnEmptyImage) {
  QtTextRasteriser text;
  const platform::CoverageImage none = text.RenderAntialiased({kFace, -10}, "1", 0, 10);
  EXPECT_EQ(none.width, 0);
  EXPECT_TRUE(none.coverage.empty());
  const platform::CoverageImage negative = text.RenderPlain({kFace, -10}, "1", -5, -5);
  EXPECT_EQ(negative.width, 0);
  EXPECT_EQ(negative.height, 0);
  EXPECT_TRUE(negative.coverage.empty());
}

TEST(QtFontRegistryTest, IconFontIsFoundByTheFaceNameTheProgramAsksFor) {
  QtFontRegistry fonts;
  const platform::FontHandle handle = fonts.Add(1);
  ASSERT_NE(handle, 0u);
  // The sun of the icon font (U+F185), which no ordinary face has.
  const std::string sun = "\xEF\x86\x85";
  EXPECT_EQ(QFontInfo(QFont("Font Awesome 5 Free Solid")).family(), "Font Awesome 5 Free");
  QtTextRasteriser text;
  const platform::TextExtent extent = text.Measure({"Font Awesome 5 Free Solid", -16}, sun);
  EXPECT_TRUE(HasInk(text.RenderAntialiased({"Font Awesome 5 Free Solid", -16}, sun, extent.width,
                                            extent.height)));
  fonts.Remove(handle);
  EXPECT_NE(QFontInfo(QFont("Font Awesome 5 Free Solid")).family(), "Font Awesome 5 Free");
}

TEST(QtFontRegistryTest, UnknownResourceIsNoFont) {
  QtFontRegistry fonts;
  EXPECT_EQ(fonts.Add(2), 0u);
  EXPECT_EQ(fonts.Add(0), 0u);
  fonts.Remove(0);
}

// The indicator font list's three Windows faces stand for three different installed faces (the
// test machine has Debian's DejaVu faces and no Windows ones), and the number drawn in each looks
// different; a face outside the list is left to fontconfig as named.
TEST(InstalledFaceTest, EachIndicatorFontEntryDrawsTheNumberInAFaceOfItsOwn) {
  const std::vector<std::string> entries{"Tahoma", "Arial", "Trebuchet MS"};
  const QStringList installed = QFontDatabase().families();
  QStringList faces;
  QtTextRasteriser text;
  std::vector<platform::CoverageImage> numbers;
  for (const std::string& entry : entries) {
    const QString face = InstalledFace(entry);
    EXPECT_TRUE(installed.contains(face, Qt::CaseInsensitive))
        << entry << " -> " << face.toStdString();
    EXPECT_FALSE(faces.contains(face)) << entry << " -> " << face.toStdString();
    faces.append(face);
    EXPECT_EQ(QFontInfo(ToQFont({entry, -16}, true)).family(), face) << entry;
    numbers.push_back(text.RenderAntialiased({entry, -16}, "42", 24, 24));
  }
  for (size_t i = 0; i < numbers.size(); ++i) {
    for (size_t j = i + 1; j < numbers.size(); ++j)
      EXPECT_NE(numbers[i].coverage, numbers[j].coverage) << entries[i] << " / " << entries[j];
  }
  EXPECT_EQ(InstalledFace("Font Awesome 5 Free Solid"), "Font Awesome 5 Free Solid");
  EXPECT_EQ(InstalledFace(""), "");
}

}  // namespace
}  // namespace dimwell::linux_qt
