#include "platform/linux/views/check_box_view.h"

namespace dimwell::linux_platform::views {

CheckBoxView::CheckBoxView(ui::CheckBox& model, QWidget* parent, DpiScale& scale)
    : ControlView(model, new QCheckBox(parent), scale),
      model_(model),
      box_(static_cast<QCheckBox*>(Widget())) {
  // clicked comes from the mouse and the space bar only, never from setChecked.
  Connect(box_, &QCheckBox::clicked,
          [this] { FromUser("click", [this] { model_.UserToggle(); }); });
  Follow();
}

void CheckBoxView::Mirror() {
  box_->setText(QString::fromStdString(model_.Caption()));
  box_->setChecked(model_.Checked());
}

}  // namespace dimwell::linux_platform::views
