// TextTrayIcon: the tray icon whose picture is a short text (the brightness number), drawn
// anew whenever the text, the font or a drawing option changes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "brightness/value_indicator.h"
#include "platform/argb_image.h"
#include "platform/event_loop.h"
#include "platform/notification_area.h"
#include "platform/text_rasteriser.h"
#include "tray/tray_icon.h"

namespace dimwell {

// A colour value as the settings store it: 0x00BBGGRR. Negative values name system colours.
using ColorValue = int32_t;
inline constexpr ColorValue kColorBlack = 0x000000;
inline constexpr ColorValue kColorWhite = 0xFFFFFF;
inline constexpr ColorValue kColorNone = 0x1FFFFFFF;
inline constexpr ColorValue kColorBtnFace =
    static_cast<ColorValue>(0xFF00000F);  // system colour 15

// The opaque 0xAARRGGBB pixel of a colour value, from its three low bytes. There is no table of
// system colours here, and the only negative value the indicator ever gets is -1, the colour of
// an unreadable colour text; every negative value therefore gives white, the indicator's own
// default colour, so that such a text still leaves the number readable.
uint32_t ColorToArgb(ColorValue color);

// The lines of a text split at every carriage return. A text ending in one gives a last empty
// line; a line feed after a carriage return stays at the start of the next line.
std::vector<std::string> SplitTextLines(std::string_view text);

// The placement options of the text in pixels. OnChange fires after a value changed; setting the
// value a field already has fires nothing.
class TextOffsets {
 public:
  TextOffsets() = default;
  TextOffsets(const TextOffsets&) = delete;
  TextOffsets& operator=(const TextOffsets&) = delete;

  // Added to the centred x position of every line.
  int32_t OffsetX() const { return offsetX_; }
  void SetOffsetX(int32_t value) { Set(offsetX_, value); }
  // Added to the centred y position of the text block.
  int32_t OffsetY() const { return offsetY_; }
  void SetOffsetY(int32_t value) { Set(offsetY_, value); }
  // Added to the line height between the lines of a multi-line text.
  int32_t LineDistance() const { return lineDistance_; }
  void SetLineDistance(int32_t value) { Set(lineDistance_, value); }

  void SetOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }
  // Takes the three values of `source` without notifying anyone.
  void Assign(const TextOffsets& source);

 private:
  void Set(int32_t& field, int32_t value);

  int32_t offsetX_ = 0;
  int32_t offsetY_ = 0;
  int32_t lineDistance_ = 0;
  std::function<void()> onChange_;
};

// The font of the text: face, height (Windows convention, see platform::FontSpec) and colour.
// OnChange fires after a member changed to a different value.
class TextFont {
 public:
  TextFont() = default;
  TextFont(const TextFont&) = delete;
  TextFont& operator=(const TextFont&) = delete;

  // Empty: the platform's default face.
  const std::string& Name() const { return name_; }
  void SetName(std::string name);
  // 0: the face's default height.
  int Height() const { return height_; }
  void SetHeight(int height);
  ColorValue Color() const { return color_; }
  void SetColor(ColorValue color);

  platform::FontSpec Spec() const { return {name_, height_}; }
  void SetOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }
  // Takes the members of `source` without notifying anyone.
  void Assign(const TextFont& source);

 private:
  void Changed();

  std::string name_;
  int height_ = 0;
  ColorValue color_ = kColorBlack;
  std::function<void()> onChange_;
};

class TextTrayIcon : public TrayIcon, public ValueIndicator {
 public:
  // `rasteriser` measures and draws the text; the picture has the area's small-icon size.
  TextTrayIcon(platform::NotificationArea& area, platform::EventLoop& loop,
               platform::TextRasteriser& rasteriser);

  // Every setter below draws, also when the value does not change.
  const std::string& Text() const { return text_; }
  void SetText(std::string text);
  // Changing a member of the font draws; so does assigning a whole font (copied).
  TextFont& Font() { return font_; }
  const TextFont& Font() const { return font_; }
  void SetFont(const TextFont& font);
  // Kept for the program's settings; the picture does not use it.
  ColorValue Color() const { return color_; }
  void SetColor(ColorValue color);
  // A one-pixel frame in BorderColor along the picture's outer edge, over the text.
  bool Border() const { return border_; }
  void SetBorder(bool border);
  ColorValue BorderColor() const { return borderColor_; }
  void SetBorderColor(ColorValue color);
  // Changing an option to a different value draws; so does assigning all options (copied).
  TextOffsets& Options() { return offsets_; }
  const TextOffsets& Options() const { return offsets_; }
  void SetOptions(const TextOffsets& options);

  // Renders the current text and makes it the icon's picture. An error of the rasteriser reaches
  // the caller and leaves the previous picture in place.
  void Draw();
  // The last rendering, of the small-icon size.
  const ArgbImage& TextBitmap() const { return textBitmap_; }
  // Shows the program's own icon instead of a text, until the next Draw.
  void ShowApplicationIcon();

  // Height first, then text: the second drawing is the one that stays.
  void ShowValue(int value, int height) override;
  void ShowNoValue() override;
  // Every screen the program knew is gone: a dash, in the face and height of the numbers.
  void ShowNoScreen(int height);

 protected:
  // Renders the current text into textBitmap_.
  virtual void RenderTextImage();

 private:
  void DrawSingleLine(ArgbImage& image, uint32_t ink);
  void DrawLines(ArgbImage& image, uint32_t ink);

  platform::TextRasteriser& rasteriser_;
  TextFont font_;
  ColorValue color_ = kColorBtnFace;
  bool border_ = false;
  ColorValue borderColor_ = kColorBlack;
  std::string text_;
  ArgbImage textBitmap_;
  TextOffsets offsets_;
};

}  // namespace dimwell
