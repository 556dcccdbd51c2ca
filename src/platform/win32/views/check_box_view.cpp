/*
 * Shows a ui::CheckBox as a native check box; the model holds the state, and a click toggles it
 * there.
 */
#include "platform/win32/views/check_box_view.h"

namespace dimwell::win32::views {

CheckBoxView::CheckBoxView(ui::CheckBox& model, HWND parent, DpiContext& context)
    : ControlView(model, context), model_(model) {
  // Unlike BS_AUTOCHECKBOX, BS_CHECKBOX leaves its mark unchanged on a click, so Mirror has to set
  // it.
  Attach(CreateChildWindow(parent, WC_BUTTONW, BS_CHECKBOX | WS_TABSTOP));
  Follow();
}

void CheckBoxView::Mirror() {
  SetWindowTextIfChanged(Handle(), model_.Caption());
  SendMessageW(Handle(), BM_SETCHECK, model_.Checked() ? BST_CHECKED : BST_UNCHECKED, 0);
}

void CheckBoxView::OnCommand(WORD code) {
  // A click, with the mouse or the space bar.
  if (code == BN_CLICKED) model_.UserToggle();
}

}  // namespace dimwell::win32::views
