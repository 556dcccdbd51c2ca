// What shows the brightness target to the user (the tray number). The target drives it without
// knowing how it is drawn, so the brightness logic stays below the tray.
#pragma once

namespace dimwell {

class ValueIndicator {
 public:
  // Shows `value`, drawn with a font of `height` (three digits need a smaller one than two).
  virtual void ShowValue(int value, int height) = 0;
  // No usable device: the program's own icon, and no number left to come back on the next drawing.
  virtual void ShowNoValue() = 0;

 protected:
  ~ValueIndicator() = default;
};

}  // namespace dimwell
