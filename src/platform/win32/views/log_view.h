// The service log (a read-only multi-line EDIT): no border, a vertical scroll bar, the arrow
// pointer rather than the text cursor, on the window colour as an editable text would be. New
// lines are appended, never the whole text rewritten, and the view scrolls to the newest.
#pragma once

#include <cstddef>

#include "platform/win32/views/control_view.h"

namespace dimwell::win32::views {

class LogView final : public ControlView {
 public:
  LogView(ui::Memo& model, HWND parent, DpiContext& context);

 private:
  HBRUSH ControlColor(HDC dc) override;
  void Mirror() override;

  ui::Memo& model_;
  size_t shownLines_ = 0;
};

}  // namespace dimwell::win32::views
