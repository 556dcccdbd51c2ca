#include "platform/win32/views/edit_view.h"

#include "platform/win32/wide_text.h"

namespace dimwell::win32::views {

EditView::EditView(ui::Edit& model, HWND parent, DpiContext& context)
    : ControlView(model, context), model_(model) {
  Attach(CreateChildWindow(parent, WC_EDITW, ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE));
  Follow();
}

void EditView::Mirror() {
  // Text the user typed comes back unchanged and leaves the caret where it is.
  SetWindowTextIfChanged(Handle(), model_.Text());
}

void EditView::OnCommand(WORD code) {
  if (code == EN_CHANGE) model_.SetText(Narrow(WindowText(Handle())));
}

}  // namespace dimwell::win32::views
