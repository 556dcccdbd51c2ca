// A push button (BUTTON, BS_PUSHBUTTON). The colour button's picture is a character of the icon
// font that the program registers for itself at start-up; the button's own model font names it.
#pragma once

#include "platform/win32/views/control_view.h"

namespace dimwell::win32::views {

class ButtonView final : public ControlView {
 public:
  ButtonView(ui::Button& model, HWND parent, DpiContext& context);

 private:
  void Mirror() override;
  void OnCommand(WORD code) override;

  ui::Button& model_;
};

}  // namespace dimwell::win32::views
