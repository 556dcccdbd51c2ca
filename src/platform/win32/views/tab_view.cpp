/*
 * Keeps a native tab control and its page windows in step with the page model. The constructor
 * inserts a tab for each page, subscribes to caption changes and calls Follow last, when the tabs
 * exist; a tab chosen by the user travels the other way, through OnNotify to the model. One number
 * serves as tab index, position in pages_ and the model's page index, so the pages must be passed
 * in the model's order.
 */
#include "platform/win32/views/tab_view.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "platform/win32/wide_text.h"

namespace dimwell::win32::views {

TabView::TabView(ui::PageControl& model, std::vector<TabPage> pages, HWND parent,
                 DpiContext& context)
    : ControlView(model, context), model_(model), pages_(std::move(pages)) {
  Attach(CreateChildWindow(parent, WC_TABCONTROLW, WS_TABSTOP));
  for (int index = 0; index < static_cast<int>(pages_.size()); ++index) {
    // The zero mask inserts a tab without text; MirrorCaption fills it in below.
    TCITEMW item{};
    if (SendMessageW(Handle(), TCM_INSERTITEMW, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(&item)) != index) {
      throw std::runtime_error("The tab control refused the page " +
                               pages_[static_cast<size_t>(index)].sheet->Name());
    }
    MirrorCaption(index);
    pages_[static_cast<size_t>(index)].sheet->SetOnChanged([this, index] { MirrorCaption(index); });
  }
  Follow();
}

void TabView::Layout() {
  // The tabs' height follows the font, so the display area is known only after the placement.
  ControlView::Layout();
  RECT area{};
  GetClientRect(Handle(), &area);
  TabCtrl_AdjustRect(Handle(), FALSE, &area);
  // The pages are siblings of the tab control, so the area must be in the parent's coordinates;
  // the 2 maps both corners of the rectangle.
  MapWindowPoints(Handle(), GetParent(Handle()), reinterpret_cast<POINT*>(&area), 2);
  for (const TabPage& page : pages_)
    page.content->LayoutIn(area);
}

void TabView::Mirror() {
  const int active = model_.ActivePageIndex();
  // Selecting a tab by message sends no TCN_SELCHANGE, so mirroring does not echo back into the
  // model.
  if (TabCtrl_GetCurSel(Handle()) != active) TabCtrl_SetCurSel(Handle(), active);
  for (int index = 0; index < static_cast<int>(pages_.size()); ++index) {
    ShowWindow(pages_[static_cast<size_t>(index)].content->Handle(),
               index == active ? SW_SHOWNA : SW_HIDE);
  }
}

void TabView::OnNotify(const NMHDR& header) {
  if (header.code == TCN_SELCHANGE) model_.SetActivePageIndex(TabCtrl_GetCurSel(Handle()));
}

void TabView::MirrorCaption(int index) {
  std::wstring caption = Widen(pages_[static_cast<size_t>(index)].sheet->Caption());
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = caption.data();
  if (!SendMessageW(Handle(), TCM_SETITEMW, static_cast<WPARAM>(index),
                    reinterpret_cast<LPARAM>(&item))) {
    throw std::runtime_error("The tab control refused the caption of the page " +
                             pages_[static_cast<size_t>(index)].sheet->Name());
  }
}

}  // namespace dimwell::win32::views
