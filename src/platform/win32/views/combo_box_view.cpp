/*
 * Keeps a native drop-down list in step with its model. Mirroring refills the entries when they
 * differ from the copy last shown and then sets the selection, while a choice by the user goes
 * back to the model as an index. The number of entries shown also decides the window's height, so
 * a refill is followed by a new layout.
 */
#include "platform/win32/views/combo_box_view.h"

#include <stdexcept>

#include "platform/win32/wide_text.h"

namespace dimwell::win32::views {

namespace {

// The opened list's frame: one pixel above and below at 96 DPI.
constexpr int kListFrame = 2;

}  // namespace

ComboBoxView::ComboBoxView(ui::ComboBox& model, HWND parent, DpiContext& context)
    : ControlView(model, context), model_(model) {
  Attach(CreateChildWindow(parent, WC_COMBOBOXW,
                           CBS_DROPDOWNLIST | CBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP));
  Follow();
}

void ComboBoxView::Mirror() {
  if (model_.Items() != shownItems_) {
    // Emptying the list drops its selection too, so the comparison further down sets it again.
    SendMessageW(Handle(), CB_RESETCONTENT, 0, 0);
    for (const std::string& item : model_.Items()) {
      const std::wstring text = Widen(item);
      const LRESULT added =
          SendMessageW(Handle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
      if (added == CB_ERR || added == CB_ERRSPACE) {
        throw std::runtime_error("The list " + model_.Name() + " refused the entry " + item);
      }
    }
    // Recorded before Layout(), because Placement() counts these entries.
    shownItems_ = model_.Items();
    Layout();
  }
  // -1 leaves the list without a selection, as the model does.
  if (SendMessageW(Handle(), CB_GETCURSEL, 0, 0) != model_.ItemIndex()) {
    SendMessageW(Handle(), CB_SETCURSEL, static_cast<WPARAM>(model_.ItemIndex()), 0);
  }
}

void ComboBoxView::OnCommand(WORD code) {
  if (code == CBN_SELCHANGE) {
    model_.UserSelect(static_cast<int>(SendMessageW(Handle(), CB_GETCURSEL, 0, 0)));
  }
}

RECT ComboBoxView::Placement() const {
  RECT place = ControlView::Placement();
  const auto itemHeight = static_cast<int>(SendMessageW(Handle(), CB_GETITEMHEIGHT, 0, 0));
  // At 96 DPI, 5 entries of 20 pixels add 5 * 20 + 2 = 102 pixels below the closed field.
  place.bottom += itemHeight * static_cast<int>(shownItems_.size()) + Context().Scale(kListFrame);
  return place;
}

}  // namespace dimwell::win32::views
