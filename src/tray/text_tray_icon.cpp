#include "tray/text_tray_icon.h"

#include <algorithm>
#include <utility>

#include "tray/application_icon.h"

namespace dimwell {

namespace {

constexpr uint32_t kOpaque = 0xFF000000;
constexpr char kCarriageReturn = '\r';

// Lays `coverage` over `image` with its top-left corner at (left, top): every covered pixel
// becomes the colour of `ink` with the coverage as its alpha. This replaces rather than blends,
// which is the same on the empty image an anti-aliased line is drawn on, and what plain output
// (coverage 0 or 255) does anyway. What falls outside the image is cut off.
void PaintCoverage(ArgbImage& image, const platform::CoverageImage& coverage, int64_t left,
                   int64_t top, uint32_t ink) {
  const uint32_t rgb = ink & ~kOpaque;
  for (int y = 0; y < coverage.height; ++y) {
    const int64_t targetY = top + y;
    if (targetY < 0 || targetY >= image.height) continue;
    for (int x = 0; x < coverage.width; ++x) {
      const int64_t targetX = left + x;
      const uint8_t alpha = coverage.At(x, y);
      if (alpha == 0 || targetX < 0 || targetX >= image.width) continue;
      image.At(static_cast<int>(targetX), static_cast<int>(targetY)) =
          static_cast<uint32_t>(alpha) << 24 | rgb;
    }
  }
}

void FrameImage(ArgbImage& image, uint32_t color) {
  if (image.Empty()) return;
  for (int x = 0; x < image.width; ++x) {
    image.At(x, 0) = color;
    image.At(x, image.height - 1) = color;
  }
  for (int y = 0; y < image.height; ++y) {
    image.At(0, y) = color;
    image.At(image.width - 1, y) = color;
  }
}

// Where a length starts when it is centred in `room`, moved by `offset`; the division truncates
// toward zero, so a text one pixel too wide still starts at 0.
int64_t CentredStart(int room, int length, int32_t offset) {
  return (int64_t{room} - length) / 2 + offset;
}

}  // namespace

uint32_t ColorToArgb(TColor color) {
  if (color < 0) return kOpaque | 0xFFFFFF;
  const uint32_t value = static_cast<uint32_t>(color);
  const uint32_t red = value & 0xFF;
  const uint32_t green = (value >> 8) & 0xFF;
  const uint32_t blue = (value >> 16) & 0xFF;
  return kOpaque | red << 16 | green << 8 | blue;
}

std::vector<std::string> SplitTextLines(std::string_view text) {
  std::vector<std::string> lines;
  for (;;) {
    const size_t end = text.find(kCarriageReturn);
    if (end == std::string_view::npos) {
      lines.emplace_back(text);
      return lines;
    }
    lines.emplace_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
}

void TOffsetOptions::Set(int32_t& field, int32_t value) {
  if (field == value) return;
  field = value;
  if (FOnChange) FOnChange();
}

void TOffsetOptions::Assign(const TOffsetOptions& source) {
  FOffsetX = source.FOffsetX;
  FOffsetY = source.FOffsetY;
  FLineDistance = source.FLineDistance;
}

void TFont::SetName(std::string name) {
  if (name == FName) return;
  FName = std::move(name);
  Changed();
}

void TFont::SetHeight(int height) {
  if (height == FHeight) return;
  FHeight = height;
  Changed();
}

void TFont::SetColor(TColor color) {
  if (color == FColor) return;
  FColor = color;
  Changed();
}

void TFont::Assign(const TFont& source) {
  FName = source.FName;
  FHeight = source.FHeight;
  FColor = source.FColor;
}

void TFont::Changed() {
  if (FOnChange) FOnChange();
}

TTextTrayIcon::TTextTrayIcon(platform::NotificationArea& area, platform::EventLoop& loop,
                             platform::TextRasteriser& rasteriser)
    : TTrayIcon(area, loop), FRasteriser(rasteriser) {
  FFont.SetOnChange([this] { Draw(); });
  FOffsetOptions.SetOnChange([this] { Draw(); });
}

void TTextTrayIcon::SetText(std::string text) {
  FText = std::move(text);
  Draw();
}

void TTextTrayIcon::SetFont(const TFont& font) {
  FFont.Assign(font);
  Draw();
}

void TTextTrayIcon::SetColor(TColor color) {
  FColor = color;
  Draw();
}

void TTextTrayIcon::SetBorder(bool border) {
  FBorder = border;
  Draw();
}

void TTextTrayIcon::SetBorderColor(TColor color) {
  FBorderColor = color;
  Draw();
}

void TTextTrayIcon::SetOptions(const TOffsetOptions& options) {
  FOffsetOptions.Assign(options);
  Draw();
}

void TTextTrayIcon::Draw() {
  RenderTextImage();
  SetIcon(BitmapToIcon(FTextBitmap, Area().SmallIconSize().width));
}

void TTextTrayIcon::ShowApplicationIcon() {
  SetIcon(ApplicationIcon(Area().SmallIconSize()));
}

void TTextTrayIcon::ShowValue(int value, int height) {
  FFont.SetHeight(height);
  SetText(std::to_string(value));
}

void TTextTrayIcon::ShowNoValue() {
  SetText("");
  ShowApplicationIcon();
}

void TTextTrayIcon::RenderTextImage() {
  const platform::IconSize size = Area().SmallIconSize();
  ArgbImage image(size.width, size.height);
  const uint32_t ink = ColorToArgb(FFont.Color());
  if (FText.find(kCarriageReturn) != std::string::npos) {
    DrawLines(image, ink);
  } else {
    DrawSingleLine(image, ink);
  }
  if (FBorder) FrameImage(image, ColorToArgb(FBorderColor));
  FTextBitmap = std::move(image);
}

void TTextTrayIcon::DrawSingleLine(ArgbImage& image, uint32_t ink) {
  const platform::FontSpec font = FFont.Spec();
  const platform::TextExtent extent = FRasteriser.Measure(font, FText);
  const int64_t x = CentredStart(image.width, extent.width, FOffsetOptions.OffsetX());
  const int64_t y = CentredStart(image.height, extent.height, FOffsetOptions.OffsetY());
  // The anti-aliased text is rasterised into a scratch image that spans the text and one blank
  // after it, but never more than the picture: a text moved left loses its end at the scratch
  // image's edge, before the picture's.
  const platform::TextExtent scratch = FRasteriser.Measure(font, FText + " ");
  const platform::CoverageImage coverage = FRasteriser.RenderAntialiased(
      font, FText, std::min(scratch.width, image.width), std::min(scratch.height, image.height));
  PaintCoverage(image, coverage, x, y, ink);
}

void TTextTrayIcon::DrawLines(ArgbImage& image, uint32_t ink) {
  const platform::FontSpec font = FFont.Spec();
  const std::vector<std::string> lines = SplitTextLines(FText);
  const std::string_view fromFirstBreak =
      std::string_view(FText).substr(FText.find(kCarriageReturn));
  const int64_t lineHeight =
      int64_t{FRasteriser.Measure(font, fromFirstBreak).height} + FOffsetOptions.LineDistance();
  const int64_t top = (image.height - lineHeight * static_cast<int64_t>(lines.size())) / 2 +
                      FOffsetOptions.OffsetY();
  for (size_t i = 0; i < lines.size(); ++i) {
    const platform::TextExtent extent = FRasteriser.Measure(font, lines[i]);
    const int64_t x = CentredStart(image.width, extent.width, FOffsetOptions.OffsetX());
    const platform::CoverageImage coverage =
        FRasteriser.RenderPlain(font, lines[i], extent.width, extent.height);
    PaintCoverage(image, coverage, x, top + lineHeight * static_cast<int64_t>(i), ink);
  }
}

}  // namespace dimwell
