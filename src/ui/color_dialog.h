// The colour dialog component: holds the colour it starts with and, after OK, the chosen one.
#pragma once

#include <cstdint>

#include "platform/color_dialog.h"

namespace dimwell::ui {

class ColorDialog {
 public:
  explicit ColorDialog(platform::ColorDialog& dialog) : dialog_(dialog) {}
  int32_t Color() const { return color_; }
  void SetColor(int32_t color) { color_ = color; }
  // Shows the dialog; true after OK, with Color() the choice. Cancel keeps Color().
  bool Execute() {
    const auto chosen = dialog_.Choose(color_);
    if (chosen) color_ = *chosen;
    return chosen.has_value();
  }

 private:
  platform::ColorDialog& dialog_;
  int32_t color_ = 0;
};

}  // namespace dimwell::ui
