// The service log: read-only plain text with a vertical scroll bar and the arrow pointer rather
// than the text cursor. New lines are appended, never the whole text rewritten, and the view
// scrolls to the newest.
#pragma once

#include <QPlainTextEdit>
#include <cstddef>

#include "platform/linux/views/control_view.h"

namespace dimwell::linux_platform::views {

class LogView final : public ControlView {
 public:
  LogView(ui::Memo& model, QWidget* parent, DpiScale& scale);

 private:
  void Mirror() override;

  ui::Memo& model_;
  QPlainTextEdit* text_;
  size_t shownLines_ = 0;
};

}  // namespace dimwell::linux_platform::views
