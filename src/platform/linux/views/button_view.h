// A push button. The colour button's picture is a character of the icon font that the program
// registers for itself at start-up; the button's own model font names it.
#pragma once

#include <QPushButton>

#include "platform/linux/views/control_view.h"

namespace dimwell::linux_platform::views {

class ButtonView final : public ControlView {
 public:
  ButtonView(ui::Button& model, QWidget* parent, DpiScale& scale);

 private:
  void Mirror() override;
  QSize Needed(QSize design) const override;

  ui::Button& model_;
  QPushButton* button_;
};

}  // namespace dimwell::linux_platform::views
