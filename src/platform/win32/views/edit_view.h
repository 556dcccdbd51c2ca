// A one-line text field (EDIT). Every change of its text, each keystroke included, goes to the
// model, as the model's change handler expects.
#pragma once

#include "platform/win32/views/control_view.h"

namespace dimwell::win32::views {

class EditView final : public ControlView {
 public:
  EditView(ui::Edit& model, HWND parent, DpiContext& context);

 private:
  void Mirror() override;
  void OnCommand(WORD code) override;

  ui::Edit& model_;
};

}  // namespace dimwell::win32::views
