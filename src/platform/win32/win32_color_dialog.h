// The system's colour dialog (ChooseColor), modal to the owner window once one is set.
#pragma once

#include <windows.h>

#include <array>

#include "platform/color_dialog.h"

namespace dimwell::win32 {

class Win32ColorDialog final : public platform::ColorDialog {
 public:
  // The dialog is modal to `owner` (the settings window); without one it has no owner.
  void SetOwner(HWND owner) { owner_ = owner; }
  // nullopt after Cancel, and also when the dialog could not be shown: the program cannot tell
  // the user (it shows no message boxes), and leaving the colour as it was is what Cancel does.
  std::optional<int32_t> Choose(int32_t initial) override;

 private:
  // The dialog's own row of custom colours, which the user may fill; kept while the program runs.
  static constexpr size_t kCustomColorCount = 16;

  HWND owner_ = nullptr;
  std::array<COLORREF, kCustomColorCount> customColors_{};
};

}  // namespace dimwell::win32
