// A one-line text field. Every change of its text by the user, each keystroke included, goes to
// the model, as the model's change handler expects.
#pragma once

#include <QLineEdit>

#include "platform/linux/views/control_view.h"

namespace dimwell::linux_platform::views {

class EditView final : public ControlView {
 public:
  EditView(ui::Edit& model, QWidget* parent, DpiScale& scale);

 private:
  void Mirror() override;
  QSize Needed(QSize design) const override;

  ui::Edit& model_;
  QLineEdit* edit_;
};

}  // namespace dimwell::linux_platform::views
