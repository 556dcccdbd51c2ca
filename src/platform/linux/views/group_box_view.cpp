#include "platform/linux/views/group_box_view.h"

namespace dimwell::linux_platform::views {

GroupBoxView::GroupBoxView(ui::GroupBox& model, QWidget* parent, DpiScale& scale)
    : ControlView(model, new QGroupBox(parent), scale),
      model_(model),
      box_(static_cast<QGroupBox*>(Widget())) {
  Follow();
}

QSize GroupBoxView::Needed(QSize design) const {
  // Its title; the window fits its controls into it.
  return design.expandedTo(box_->minimumSizeHint());
}

void GroupBoxView::Mirror() {
  box_->setTitle(QString::fromStdString(model_.Caption()));
}

}  // namespace dimwell::linux_platform::views
