#include "platform/linux/views/tab_view.h"

#include <QTabBar>
#include <utility>

namespace dimwell::linux_platform::views {

TabView::TabView(ui::PageControl& model, QWidget* parent, DpiScale& scale)
    : ControlView(model, new QTabWidget(parent), scale),
      model_(model),
      tabs_(static_cast<QTabWidget*>(Widget())) {
  // The tab widget reports its own changes too (adding the first page selects it); FromUser drops
  // those that the view's mirroring makes.
  Connect(tabs_, &QTabWidget::currentChanged, [this](int index) {
    FromUser("page change", [this, index] { model_.SetActivePageIndex(index); });
  });
  Follow();
}

void TabView::AddPage(ui::TabSheet& sheet, std::unique_ptr<ControlView> content) {
  content->FillParent();
  const int index = static_cast<int>(pages_.size());
  pages_.push_back({&sheet, std::move(content)});
  // Inserted while the view mirrors: adding the first page selects it, which is no user's choice.
  MirrorNow();
  sheet.SetOnChanged([this, index] { MirrorCaption(index); });
}

void TabView::Layout() {
  ControlView::Layout();
  for (const Page& page : pages_)
    page.content->Layout();
}

QSize TabView::Needed(QSize design) const {
  // Every tab's caption in full; the pages scroll.
  return design.expandedTo(QSize(tabs_->tabBar()->sizeHint().width(), 0));
}

void TabView::Mirror() {
  for (int index = tabs_->count(); index < static_cast<int>(pages_.size()); ++index) {
    tabs_->addTab(pages_[static_cast<size_t>(index)].content->Widget(), QString());
    MirrorCaption(index);
  }
  if (tabs_->currentIndex() != model_.ActivePageIndex()) {
    tabs_->setCurrentIndex(model_.ActivePageIndex());
  }
}

void TabView::MirrorCaption(int index) {
  tabs_->setTabText(index,
                    QString::fromStdString(pages_[static_cast<size_t>(index)].sheet->Caption()));
}

}  // namespace dimwell::linux_platform::views
