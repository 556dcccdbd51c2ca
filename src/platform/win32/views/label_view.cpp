/*
 * Shows a caption in a static control and hides the control while the caption is empty. A label
 * without word wrap is placed again after each mirroring, with a size measured from its text.
 */
#include "platform/win32/views/label_view.h"

#include <string>

#include "platform/win32/last_error.h"
#include "platform/win32/wide_text.h"

namespace dimwell::win32::views {

namespace {

// The texts are data, not dialog captions: "&" is shown as it is.
DWORD LabelStyle(const ui::Label& model) {
  return SS_NOPREFIX | (model.WordWrap() ? SS_LEFT : SS_LEFTNOWORDWRAP);
}

}  // namespace

LabelView::LabelView(ui::Label& model, HWND parent, DpiContext& context)
    : ControlView(model, context), model_(model) {
  Attach(CreateChildWindow(parent, WC_STATICW, LabelStyle(model)));
  Follow();
}

void LabelView::Mirror() {
  SetWindowTextIfChanged(Handle(), model_.Caption());
  ShowWindow(Handle(), model_.Caption().empty() ? SW_HIDE : SW_SHOWNA);
  // The caption may have changed, and with it the measured size.
  if (!model_.WordWrap()) Layout();
}

RECT LabelView::Placement() const {
  RECT place = ControlView::Placement();
  if (model_.WordWrap()) return place;
  const std::wstring text = Widen(model_.Caption());
  const WindowDc dc(Handle());
  // A window's DC does not start out with the control's font, so that font is selected before
  // measuring.
  const DcSelection font(dc.Get(),
                         reinterpret_cast<HGDIOBJ>(SendMessageW(Handle(), WM_GETFONT, 0, 0)));
  RECT extent{};
  // DT_CALCRECT measures without drawing. A result of 0 counts as a failure only when there is
  // text to measure.
  if (DrawTextW(dc.Get(), text.c_str(), static_cast<int>(text.size()), &extent,
                DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX) == 0 &&
      !text.empty()) {
    ThrowLastError("DrawTextW");
  }
  place.right = place.left + extent.right;
  place.bottom = place.top + extent.bottom;
  return place;
}

}  // namespace dimwell::win32::views
