// A check box (BUTTON, BS_CHECKBOX). It does not check itself when clicked: the click goes to the
// model, whose change sets the check mark, so the model alone decides the state.
#pragma once

#include "platform/win32/views/control_view.h"

namespace dimwell::win32::views {

class CheckBoxView final : public ControlView {
 public:
  CheckBoxView(ui::CheckBox& model, HWND parent, DpiContext& context);

 private:
  void Mirror() override;
  void OnCommand(WORD code) override;

  ui::CheckBox& model_;
};

}  // namespace dimwell::win32::views
