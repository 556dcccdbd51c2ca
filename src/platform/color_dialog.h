// Colour dialog seam: the system's modal colour picker.
//
// Contract: Choose shows the dialog fully expanded, solid colours only, any colour allowed,
// starting at `initial` (a 0x00BBGGRR colour value; -1 or other invalid values start at black),
// and answers the chosen colour after OK or nullopt after Cancel. It returns when the dialog
// closes.
#pragma once

#include <cstdint>
#include <optional>

namespace dimwell::platform {

class ColorDialog {
 public:
  virtual ~ColorDialog() = default;
  virtual std::optional<int32_t> Choose(int32_t initial) = 0;
};

}  // namespace dimwell::platform
