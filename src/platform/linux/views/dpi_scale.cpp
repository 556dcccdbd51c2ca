#include "platform/linux/views/dpi_scale.h"

#include <cmath>
#include <cstdlib>

namespace dimwell::linux_platform::views {

int DpiScale::Scale(int designPixels) const {
  // Rounded to the nearest pixel, as the Windows program's MulDiv does.
  return static_cast<int>(std::lround(designPixels * dpi_ / kDesignDpi));
}

QRect DpiScale::Scale(const ui::Bounds& bounds) const {
  const int left = Scale(bounds.left);
  const int top = Scale(bounds.top);
  return {left, top, Scale(bounds.left + bounds.width) - left,
          Scale(bounds.top + bounds.height) - top};
}

QFont DpiScale::Font(const platform::FontSpec& font) const {
  // A font with no attribute set resolves nothing: every attribute comes from the parent.
  QFont scaled;
  if (!font.face.empty()) scaled.setFamily(QString::fromStdString(font.face));
  // The model gives character heights as negative numbers, as Windows fonts do; the character
  // height is what Qt's pixel size means.
  if (font.height != 0) scaled.setPixelSize(Scale(std::abs(font.height)));
  return scaled;
}

ui::Bounds AbsoluteBounds(const ui::Control& control) {
  ui::Bounds bounds = control.GetBounds();
  for (const ui::Control* parent = control.Parent(); parent != nullptr; parent = parent->Parent()) {
    bounds.left += parent->GetBounds().left;
    bounds.top += parent->GetBounds().top;
  }
  return bounds;
}

}  // namespace dimwell::linux_platform::views
