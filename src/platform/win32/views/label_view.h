// A static text (STATIC). A word-wrapped label keeps the model's size and wraps its text in it;
// any other label takes the size of its one-line text, and a label without text is not shown (the
// indicator's measuring label never has any).
#pragma once

#include "platform/win32/views/control_view.h"

namespace dimwell::win32::views {

class LabelView final : public ControlView {
 public:
  LabelView(ui::Label& model, HWND parent, DpiContext& context);

 private:
  void Mirror() override;
  RECT Placement() const override;

  ui::Label& model_;
};

}  // namespace dimwell::win32::views
