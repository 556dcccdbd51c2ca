// A check box. A click goes to the model as the user's toggle, which fires the click handler; the
// model's state then sets the check mark, so the model alone decides it.
#pragma once

#include <QCheckBox>

#include "platform/linux/views/control_view.h"

namespace dimwell::linux_platform::views {

class CheckBoxView final : public ControlView {
 public:
  CheckBoxView(ui::CheckBox& model, QWidget* parent, DpiScale& scale);

 private:
  void Mirror() override;

  ui::CheckBox& model_;
  QCheckBox* box_;
};

}  // namespace dimwell::linux_platform::views
