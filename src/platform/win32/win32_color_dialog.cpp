/*
 * Fills a fresh CHOOSECOLORW for each call and runs the system's dialog on it, while the custom
 * colours stay in the object and carry over to the next call.
 */
#include "platform/win32/win32_color_dialog.h"

#include <commdlg.h>

namespace dimwell::win32 {
namespace {

constexpr int32_t kLargestColor = 0xFFFFFF;  // 0x00BBGGRR
constexpr COLORREF kBlack = 0;

}  // namespace

std::optional<int32_t> Win32ColorDialog::Choose(int32_t initial) {
  CHOOSECOLORW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = owner_;
  // Out-of-range values start at black: -1 gives 0, while 0x0000FF is kept and starts at red.
  dialog.rgbResult =
      initial >= 0 && initial <= kLargestColor ? static_cast<COLORREF>(initial) : kBlack;
  dialog.lpCustColors = customColors_.data();
  // Expanded, solid colours only, any colour, starting at rgbResult.
  dialog.Flags = CC_FULLOPEN | CC_SOLIDCOLOR | CC_ANYCOLOR | CC_RGBINIT;
  if (!ChooseColorW(&dialog)) return std::nullopt;
  return static_cast<int32_t>(dialog.rgbResult);
}

}  // namespace dimwell::win32
