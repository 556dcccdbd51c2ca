// TTextTrayIcon: the tray icon whose picture is a short text (the brightness number), drawn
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
using TColor = int32_t;
inline constexpr TColor kColorBlack = 0x000000;
inline constexpr TColor kColorWhite = 0xFFFFFF;
inline constexpr TColor kColorNone = 0x1FFFFFFF;
inline constexpr TColor kColorBtnFace = static_cast<TColor>(0xFF00000F);  // system colour 15

// The opaque 0xAARRGGBB pixel of a colour value, from its three low bytes. There is no table of
// system colours here, and the only negative value the indicator ever gets is -1, the colour of
// an unreadable colour text; every negative value therefore gives white, the indicator's own
// default colour, so that such a text still leaves the number readable.
uint32_t ColorToArgb(TColor color);

// The lines of a text split at every carriage return. A text ending in one gives a last empty
// line; a line feed after a carriage return stays at the start of the next line.
std::vector<std::string> SplitTextLines(std::string_view text);

// The placement options of the text in pixels. OnChange fires after a value changed; setting the
// value a field already has fires nothing.
class TOffsetOptions {
 public:
  TOffsetOptions() = default;
  TOffsetOptions(const TOffsetOptions&) = delete;
  TOffsetOptions& operator=(const TOffsetOptions&) = delete;

  // Added to the centred x position of every line.
  int32_t OffsetX() const { return FOffsetX; }
  void SetOffsetX(int32_t value) { Set(FOffsetX, value); }
  // Added to the centred y position of the text block.
  int32_t OffsetY() const { return FOffsetY; }
  void SetOffsetY(int32_t value) { Set(FOffsetY, value); }
  // Added to the line height between the lines of a multi-line text.
  int32_t LineDistance() const { return FLineDistance; }
  void SetLineDistance(int32_t value) { Set(FLineDistance, value); }

  void SetOnChange(std::function<void()> onChange) { FOnChange = std::move(onChange); }
  // Takes the three values of `source` without notifying anyone.
  void Assign(const TOffsetOptions& source);

 private:
  void Set(int32_t& field, int32_t value);

  int32_t FOffsetX = 0;
  int32_t FOffsetY = 0;
  int32_t FLineDistance = 0;
  std::function<void()> FOnChange;
};

// The font of the text: face, height (Windows convention, see platform::FontSpec) and colour.
// OnChange fires after a member changed to a different value.
class TFont {
 public:
  TFont() = default;
  TFont(const TFont&) = delete;
  TFont& operator=(const TFont&) = delete;

  // Empty: the platform's default face.
  const std::string& Name() const { return FName; }
  void SetName(std::string name);
  // 0: the face's default height.
  int Height() const { return FHeight; }
  void SetHeight(int height);
  TColor Color() const { return FColor; }
  void SetColor(TColor color);

  platform::FontSpec Spec() const { return {FName, FHeight}; }
  void SetOnChange(std::function<void()> onChange) { FOnChange = std::move(onChange); }
  // Takes the members of `source` without notifying anyone.
  void Assign(const TFont& source);

 private:
  void Changed();

  std::string FName;
  int FHeight = 0;
  TColor FColor = kColorBlack;
  std::function<void()> FOnChange;
};

class TTextTrayIcon : public TTrayIcon, public ValueIndicator {
 public:
  // `rasteriser` measures and draws the text; the picture has the area's small-icon size.
  TTextTrayIcon(platform::NotificationArea& area, platform::EventLoop& loop,
                platform::TextRasteriser& rasteriser);

  // Every setter below draws, also when the value does not change.
  const std::string& Text() const { return FText; }
  void SetText(std::string text);
  // Changing a member of the font draws; so does assigning a whole font (copied).
  TFont& Font() { return FFont; }
  const TFont& Font() const { return FFont; }
  void SetFont(const TFont& font);
  // Kept for the program's settings; the picture does not use it.
  TColor Color() const { return FColor; }
  void SetColor(TColor color);
  // A one-pixel frame in BorderColor along the picture's outer edge, over the text.
  bool Border() const { return FBorder; }
  void SetBorder(bool border);
  TColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor color);
  // Changing an option to a different value draws; so does assigning all options (copied).
  TOffsetOptions& Options() { return FOffsetOptions; }
  const TOffsetOptions& Options() const { return FOffsetOptions; }
  void SetOptions(const TOffsetOptions& options);

  // Renders the current text and makes it the icon's picture. An error of the rasteriser reaches
  // the caller and leaves the previous picture in place.
  void Draw();
  // The last rendering, of the small-icon size.
  const ArgbImage& TextBitmap() const { return FTextBitmap; }
  // Shows the program's own icon instead of a text, until the next Draw.
  void ShowApplicationIcon();

  // Height first, then text: the second drawing is the one that stays.
  void ShowValue(int value, int height) override;
  void ShowNoValue() override;

 protected:
  // Renders the current text into FTextBitmap.
  virtual void RenderTextImage();

 private:
  void DrawSingleLine(ArgbImage& image, uint32_t ink);
  void DrawLines(ArgbImage& image, uint32_t ink);

  platform::TextRasteriser& FRasteriser;
  TFont FFont;
  TColor FColor = kColorBtnFace;
  bool FBorder = false;
  TColor FBorderColor = kColorBlack;
  std::string FText;
  ArgbImage FTextBitmap;
  TOffsetOptions FOffsetOptions;
};

}  // namespace dimwell
