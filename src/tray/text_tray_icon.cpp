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

uint32_t ColorToArgb(ColorValue color) {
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

void TextOffsets::Set(int32_t& field, int32_t value) {
  if (field == value) return;
  field = value;
  if (onChange_) onChange_();
}

void TextOffsets::Assign(const TextOffsets& source) {
  offsetX_ = source.offsetX_;
  offsetY_ = source.offsetY_;
  lineDistance_ = source.lineDistance_;
}

void TextFont::SetName(std::string name) {
  if (name == name_) return;
  name_ = std::move(name);
  Changed();
}

void TextFont::SetHeight(int height) {
  if (height == height_) return;
  height_ = height;
  Changed();
}

void TextFont::SetColor(ColorValue color) {
  if (color == color_) return;
  color_ = color;
  Changed();
}

void TextFont::Assign(const TextFont& source) {
  name_ = source.name_;
  height_ = source.height_;
  color_ = source.color_;
}

void TextFont::Changed() {
  if (onChange_) onChange_();
}

TextTrayIcon::TextTrayIcon(platform::NotificationArea& area, platform::EventLoop& loop,
                           platform::TextRasteriser& rasteriser)
    : TrayIcon(area, loop), rasteriser_(rasteriser) {
  font_.SetOnChange([this] { Draw(); });
  offsets_.SetOnChange([this] { Draw(); });
}

void TextTrayIcon::SetText(std::string text) {
  text_ = std::move(text);
  Draw();
}

void TextTrayIcon::SetFont(const TextFont& font) {
  font_.Assign(font);
  Draw();
}

void TextTrayIcon::SetColor(ColorValue color) {
  color_ = color;
  Draw();
}

void TextTrayIcon::SetBorder(bool border) {
  border_ = border;
  Draw();
}

void TextTrayIcon::SetBorderColor(ColorValue color) {
  borderColor_ = color;
  Draw();
}

void TextTrayIcon::SetOptions(const TextOffsets& options) {
  offsets_.Assign(options);
  Draw();
}

void TextTrayIcon::Draw() {
  RenderTextImage();
  SetIcon(BitmapToIcon(textBitmap_, Area().SmallIconSize().width));
}

void TextTrayIcon::ShowApplicationIcon() {
  SetIcon(ApplicationIcon(Area().SmallIconSize()));
}

void TextTrayIcon::ShowValue(int value, int height) {
  font_.SetHeight(height);
  SetText(std::to_string(value));
}

void TextTrayIcon::ShowNoScreen(int height) {
  font_.SetHeight(height);
  SetText("-");
}

void TextTrayIcon::ShowNoValue() {
  SetText("");
  ShowApplicationIcon();
}

void TextTrayIcon::RenderTextImage() {
  const platform::IconSize size = Area().SmallIconSize();
  ArgbImage image(size.width, size.height);
  const uint32_t ink = ColorToArgb(font_.Color());
  if (text_.find(kCarriageReturn) != std::string::npos) {
    DrawLines(image, ink);
  } else {
    DrawSingleLine(image, ink);
  }
  if (border_) FrameImage(image, ColorToArgb(borderColor_));
  textBitmap_ = std::move(image);
}

void TextTrayIcon::DrawSingleLine(ArgbImage& image, uint32_t ink) {
  const platform::FontSpec font = font_.Spec();
  const platform::TextExtent extent = rasteriser_.Measure(font, text_);
  const int64_t x = CentredStart(image.width, extent.width, offsets_.OffsetX());
  const int64_t y = CentredStart(image.height, extent.height, offsets_.OffsetY());
  // The anti-aliased text is rasterised into a scratch image that spans the text and one blank
  // after it, but never more than the picture: a text moved left loses its end at the scratch
  // image's edge, before the picture's.
  const platform::TextExtent scratch = rasteriser_.Measure(font, text_ + " ");
  const platform::CoverageImage coverage = rasteriser_.RenderAntialiased(
      font, text_, std::min(scratch.width, image.width), std::min(scratch.height, image.height));
  PaintCoverage(image, coverage, x, y, ink);
}

void TextTrayIcon::DrawLines(ArgbImage& image, uint32_t ink) {
  const platform::FontSpec font = font_.Spec();
  const std::vector<std::string> lines = SplitTextLines(text_);
  const std::string_view fromFirstBreak =
      std::string_view(text_).substr(text_.find(kCarriageReturn));
  const int64_t lineHeight =
      int64_t{rasteriser_.Measure(font, fromFirstBreak).height} + offsets_.LineDistance();
  const int64_t top =
      (image.height - lineHeight * static_cast<int64_t>(lines.size())) / 2 + offsets_.OffsetY();
  for (size_t i = 0; i < lines.size(); ++i) {
    const platform::TextExtent extent = rasteriser_.Measure(font, lines[i]);
    const int64_t x = CentredStart(image.width, extent.width, offsets_.OffsetX());
    const platform::CoverageImage coverage =
        rasteriser_.RenderPlain(font, lines[i], extent.width, extent.height);
    PaintCoverage(image, coverage, x, top + lineHeight * static_cast<int64_t>(i), ink);
  }
}

}  // namespace dimwell
