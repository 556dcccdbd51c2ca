// A static text. A word-wrapped label keeps the model's size and wraps its text in it; any other
// label takes the size of its one-line text, and a label without text is not shown (the
// indicator's measuring label never has any). The texts are data, never markup.
#pragma once

#include <QLabel>

#include "platform/linux/views/control_view.h"

namespace dimwell::linux_platform::views {

class LabelView final : public ControlView {
 public:
  LabelView(ui::Label& model, QWidget* parent, DpiScale& scale);

 private:
  void Mirror() override;
  QRect Placement() const override;
  QSize Needed(QSize design) const override;

  ui::Label& model_;
  QLabel* label_;
};

}  // namespace dimwell::linux_platform::views
