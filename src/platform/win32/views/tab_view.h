// The page control (WC_TABCONTROL) with its pages. A tab control only draws the tabs: the content
// of each page is a sibling window placed on the tab's display area, shown while its page is the
// active one. The tab texts are the pages' captions.
#pragma once

#include <memory>
#include <vector>

#include "platform/win32/views/control_view.h"

namespace dimwell::win32::views {

struct TabPage {
  ui::TabSheet* sheet;
  // The page's single control, which fills it.
  std::unique_ptr<ControlView> content;
};

class TabView final : public ControlView {
 public:
  TabView(ui::PageControl& model, std::vector<TabPage> pages, HWND parent, DpiContext& context);

  void Layout() override;

 private:
  void Mirror() override;
  void OnNotify(const NMHDR& header) override;
  void MirrorCaption(int index);

  ui::PageControl& model_;
  std::vector<TabPage> pages_;
};

}  // namespace dimwell::win32::views
