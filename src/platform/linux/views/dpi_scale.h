// The settings window's DPI.
//
// The window is designed at 96 DPI: every position, size and font height of the component model is
// in pixels at that DPI. The window scales them to the logical DPI of the screen it is on, and
// again when it moves to a screen with another one.
#pragma once

#include <QFont>
#include <QRect>

#include "platform/text_rasteriser.h"
#include "ui/controls.h"

namespace dimwell::linux_platform::views {

inline constexpr double kDesignDpi = 96.0;

class DpiScale {
 public:
  explicit DpiScale(double dpi) : dpi_(dpi) {}

  double Dpi() const { return dpi_; }
  void SetDpi(double dpi) { dpi_ = dpi; }
  int Scale(int designPixels) const;
  // The edges are scaled rather than the size, so that controls that touch at 96 DPI still touch.
  QRect Scale(const ui::Bounds& bounds) const;
  // `font` (its height at 96 DPI) at this DPI. What the font leaves open (an empty face, no height)
  // the widget inherits from its parent, at last from the window's font.
  QFont Font(const platform::FontSpec& font) const;

 private:
  double dpi_;
};

// The control's place in its window's client area, at 96 DPI.
ui::Bounds AbsoluteBounds(const ui::Control& control);

}  // namespace dimwell::linux_platform::views
