#include "platform/linux/views/button_view.h"

namespace dimwell::linux_platform::views {

ButtonView::ButtonView(ui::TButton& model, QWidget* parent, DpiScale& scale)
    : ControlView(model, new QPushButton(parent), scale),
      model_(model),
      button_(static_cast<QPushButton*>(Widget())) {
  // The window is no dialog: Enter in another control presses no button.
  button_->setAutoDefault(false);
  Connect(button_, &QPushButton::clicked,
          [this] { FromUser("click", [this] { model_.UserClick(); }); });
  Follow();
}

void ButtonView::Mirror() {
  button_->setText(QString::fromStdString(model_.Caption()));
}

}  // namespace dimwell::linux_platform::views
