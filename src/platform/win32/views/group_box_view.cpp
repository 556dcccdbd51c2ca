/*
 * Shows a native group box and copies the model's caption into it; nothing goes back to the model.
 */
#include "platform/win32/views/group_box_view.h"

namespace dimwell::win32::views {

GroupBoxView::GroupBoxView(ui::GroupBox& model, HWND parent, DpiContext& context)
    : ControlView(model, context), model_(model) {
  Attach(CreateChildWindow(parent, WC_BUTTONW, BS_GROUPBOX));
  Follow();
}

void GroupBoxView::Mirror() {
  SetWindowTextIfChanged(Handle(), model_.Caption());
}

}  // namespace dimwell::win32::views
