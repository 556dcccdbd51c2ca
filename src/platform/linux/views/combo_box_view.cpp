#include "platform/linux/views/combo_box_view.h"

namespace dimwell::linux_platform::views {

ComboBoxView::ComboBoxView(ui::ComboBox& model, QWidget* parent, DpiScale& scale)
    : ControlView(model, new QComboBox(parent), scale),
      model_(model),
      combo_(static_cast<QComboBox*>(Widget())) {
  // activated comes from the user only (the list or the keys), never from setCurrentIndex.
  Connect(combo_, qOverload<int>(&QComboBox::activated), [this](int index) { OnActivated(index); });
  Follow();
}

void ComboBoxView::OnActivated(int index) {
  // Picking the entry that is already selected changes nothing, so no handler runs for it.
  if (index == model_.ItemIndex()) return;
  FromUser("change", [this, index] { model_.UserSelect(index); });
}

void ComboBoxView::Mirror() {
  if (model_.Items() != shownItems_) {
    combo_->clear();
    for (const std::string& item : model_.Items())
      combo_->addItem(QString::fromStdString(item));
    shownItems_ = model_.Items();
  }
  // -1 leaves the list without a selection, as the model does.
  if (combo_->currentIndex() != model_.ItemIndex()) combo_->setCurrentIndex(model_.ItemIndex());
}

}  // namespace dimwell::linux_platform::views
