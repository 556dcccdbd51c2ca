/*
 * Runs the cycle that the native views share: Attach takes the window and binds its notifications,
 * then Follow subscribes to the model, places the control and mirrors it once. Each later change
 * of the model mirrors again, with a new layout first if the font changed. Layout applies the font
 * before it asks for the placement, since a derived view may measure its text in that font.
 */
#include "platform/win32/views/control_view.h"

#include <utility>

#include "platform/win32/last_error.h"

namespace dimwell::win32::views {

// A control at left 10, in a parent at 20 that lies in a parent at 5, gets left 35; its width and
// height stay as they are.
ui::Bounds AbsoluteBounds(const ui::Control& control) {
  ui::Bounds bounds = control.GetBounds();
  for (const ui::Control* parent = control.Parent(); parent != nullptr; parent = parent->Parent()) {
    bounds.left += parent->GetBounds().left;
    bounds.top += parent->GetBounds().top;
  }
  return bounds;
}

ControlView::ControlView(ui::Control& model, DpiContext& context)
    : model_(model), context_(context) {}

void ControlView::Attach(UniqueWindow window) {
  window_ = std::move(window);
  target_ = BindControlTarget(Handle(), *this);
}

void ControlView::Follow() {
  model_.SetOnChanged([this] { OnModelChanged(); });
  Layout();
  OnModelChanged();
}

void ControlView::OnModelChanged() {
  // A change may arrive while the view mirrors another one (a handler that the mirroring set off
  // changes the model again): the flag stays up until the outermost mirroring ends.
  struct RestoreOnExit {
    bool& flag;
    bool value;
    // Runs also when Mirror() throws, so the control's input does not stay blocked.
    ~RestoreOnExit() { flag = value; }
  } restore{mirroring_, std::exchange(mirroring_, true)};
  if (model_.Font() != appliedFont_) Layout();
  Mirror();
}

void ControlView::HandleCommand(WORD code) {
  if (!mirroring_) OnCommand(code);
}

void ControlView::HandleNotify(const NMHDR& header) {
  if (!mirroring_) OnNotify(header);
}

void ControlView::Layout() {
  ApplyFont();
  const RECT place = Placement();
  if (!SetWindowPos(Handle(), nullptr, place.left, place.top, place.right - place.left,
                    place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE)) {
    ThrowLastError("SetWindowPos");
  }
}

void ControlView::LayoutIn(const RECT& area) {
  area_ = area;
  Layout();
}

RECT ControlView::Placement() const {
  // area_ is in client pixels already, so only the model's bounds are scaled.
  return area_ ? *area_ : context_.Scale(AbsoluteBounds(model_));
}

void ControlView::ApplyFont() {
  appliedFont_ = model_.Font();
  SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(context_.Font(appliedFont_)), TRUE);
}

}  // namespace dimwell::win32::views
