/*
 * Shows a ui::Button as a native push button: Mirror copies the caption from model to window, and
 * OnCommand passes clicks back to the model.
 */
#include "platform/win32/views/button_view.h"

namespace dimwell::win32::views {

ButtonView::ButtonView(ui::Button& model, HWND parent, DpiContext& context)
    : ControlView(model, context), model_(model) {
  Attach(CreateChildWindow(parent, WC_BUTTONW, BS_PUSHBUTTON | WS_TABSTOP));
  Follow();
}

void ButtonView::Mirror() {
  SetWindowTextIfChanged(Handle(), model_.Caption());
}

void ButtonView::OnCommand(WORD code) {
  if (code == BN_CLICKED) model_.UserClick();
}

}  // namespace dimwell::win32::views
