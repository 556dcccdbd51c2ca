#include "platform/linux/qt/qt_text.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>
#include <algorithm>

#include "platform/linux/qt/qt_font_registry.h"

namespace dimwell::linux_qt {
namespace {

// The device every text is measured and drawn on: a plain image, so the metrics do not depend on
// the screen's resolution.
constexpr QImage::Format kCanvasFormat = QImage::Format_ARGB32_Premultiplied;

QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

int CellHeight(QFont font, int pixelSize, const QPaintDevice& device) {
  font.setPixelSize(pixelSize);
  const QFontMetrics metrics(font, &device);
  return metrics.ascent() + metrics.descent();
}

// The largest pixel size whose cell (ascent + descent) is no higher than `cell`, at least 1.
int PixelSizeForCell(const QFont& font, int cell) {
  const QImage device(1, 1, kCanvasFormat);
  // The cell grows with the pixel size, mostly by a fixed ratio: start from that guess and walk
  // to the exact size.
  const int reference = CellHeight(font, cell, device);
  int size = std::max(1, reference > 0 ? cell * cell / reference : cell);
  while (size > 1 && CellHeight(font, size, device) > cell)
    --size;
  while (CellHeight(font, size + 1, device) <= cell)
    ++size;
  return size;
}

platform::CoverageImage Render(const platform::FontSpec& fontSpec, std::string_view text, int width,
                               int height, bool antialiased) {
  platform::CoverageImage image{std::max(width, 0), std::max(height, 0), {}};
  image.coverage.assign(static_cast<size_t>(image.width) * image.height, 0);
  if (image.coverage.empty()) return image;
  QImage canvas(image.width, image.height, kCanvasFormat);
  canvas.fill(Qt::transparent);
  const QFont font = ToQFont(fontSpec, antialiased);
  {
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::TextAntialiasing, antialiased);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // Windows draws from the cell's top-left corner; Qt from the baseline.
    painter.drawText(0, QFontMetrics(font, &canvas).ascent(), ToQString(text));
  }
  for (int y = 0; y < image.height; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
    for (int x = 0; x < image.width; ++x)
      image.coverage[static_cast<size_t>(y) * image.width + x] =
          static_cast<uint8_t>(qAlpha(row[x]));
  }
  return image;
}

}  // namespace

QFont ToQFont(const platform::FontSpec& fontSpec, bool antialiased) {
  // The indicator's Windows faces stand for faces this system has.
  QFont font(InstalledFace(fontSpec.face));
  font.setStyleStrategy(antialiased ? QFont::PreferAntialias : QFont::NoAntialias);
  if (fontSpec.height < 0) {
    font.setPixelSize(-fontSpec.height);
  } else if (fontSpec.height > 0) {
    font.setPixelSize(PixelSizeForCell(font, fontSpec.height));
  }
  return font;
}

platform::TextExtent QtTextRasteriser::Measure(const platform::FontSpec& font,
                                               std::string_view text) {
  const QImage device(1, 1, kCanvasFormat);
  const QFontMetrics metrics(ToQFont(font, true), &device);
  return {metrics.horizontalAdvance(ToQString(text)), metrics.ascent() + metrics.descent()};
}

platform::CoverageImage QtTextRasteriser::RenderAntialiased(const platform::FontSpec& font,
                                                            std::string_view text, int width,
                                                            int height) {
  return Render(font, text, width, height, true);
}

platform::CoverageImage QtTextRasteriser::RenderPlain(const platform::FontSpec& font,
                                                      std::string_view text, int width,
                                                      int height) {
  return Render(font, text, width, height, false);
}

}  // namespace dimwell::linux_qt
