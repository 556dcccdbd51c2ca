// The page control with its pages. Each page is the widget of its single control, which fills it;
// the tab texts are the pages' captions.
#pragma once

#include <QTabWidget>
#include <memory>
#include <vector>

#include "platform/linux/views/control_view.h"

namespace dimwell::linux_platform::views {

class TabView final : public ControlView {
 public:
  TabView(ui::PageControl& model, QWidget* parent, DpiScale& scale);

  // Appends `sheet` as the next page, shown by `content` (a view made with this view's widget as
  // its parent).
  void AddPage(ui::TabSheet& sheet, std::unique_ptr<ControlView> content);
  void Layout() override;

 private:
  struct Page {
    ui::TabSheet* sheet;
    std::unique_ptr<ControlView> content;
  };

  void Mirror() override;
  QSize Needed(QSize design) const override;
  void MirrorCaption(int index);

  ui::PageControl& model_;
  QTabWidget* tabs_;
  std::vector<Page> pages_;
};

}  // namespace dimwell::linux_platform::views
