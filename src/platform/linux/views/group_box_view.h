// A group box: a frame with a caption, the parent of the controls it frames.
#pragma once

#include <QGroupBox>

#include "platform/linux/views/control_view.h"

namespace dimwell::linux_platform::views {

class GroupBoxView final : public ControlView {
 public:
  GroupBoxView(ui::GroupBox& model, QWidget* parent, DpiScale& scale);

 private:
  void Mirror() override;
  QSize Needed(QSize design) const override;

  ui::GroupBox& model_;
  QGroupBox* box_;
};

}  // namespace dimwell::linux_platform::views
