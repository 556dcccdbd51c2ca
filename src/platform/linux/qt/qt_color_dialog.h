// The colour dialog seam with QColorDialog: the whole dialog at once (Qt's has no collapsed form),
// opaque colours only (no alpha channel), any colour, modal. Colours cross the seam as 0x00BBGGRR
// values.
//
// Needs a QApplication.
#pragma once

#include <QColor>
#include <cstdint>
#include <optional>

#include "platform/color_dialog.h"

namespace dimwell::linux_qt {

class QtColorDialog final : public platform::ColorDialog {
 public:
  std::optional<int32_t> Choose(int32_t initial) override;
};

// A 0x00BBGGRR value as a colour; any other value (-1 among them) is black.
QColor FromColorValue(int32_t value);
// A colour as a 0x00BBGGRR value.
int32_t ToColorValue(const QColor& color);

}  // namespace dimwell::linux_qt
