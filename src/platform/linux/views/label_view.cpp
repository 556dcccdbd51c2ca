/*
 * Keeps a text label in step with its model and sizes it by its text: a wrapped label keeps its
 * designed width and asks only for height, an unwrapped one takes the size hint of its text.
 */
#include "platform/linux/views/label_view.h"

namespace dimwell::linux_platform::views {

LabelView::LabelView(ui::Label& model, QWidget* parent, DpiScale& scale)
    : ControlView(model, new QLabel(parent), scale),
      model_(model),
      label_(static_cast<QLabel*>(Widget())) {
  label_->setTextFormat(Qt::PlainText);
  label_->setWordWrap(model_.WordWrap());
  label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Follow();
}

void LabelView::Mirror() {
  label_->setText(QString::fromStdString(model_.Caption()));
  label_->setVisible(!model_.Caption().empty());
  // Placement reads the size hint of the text, so the new text must be set first.
  if (!model_.WordWrap()) Layout();
}

QSize LabelView::Needed(QSize design) const {
  // A word-wrapped label keeps its width and needs the height of its lines.
  if (model_.WordWrap()) return design.expandedTo(QSize(0, label_->heightForWidth(design.width())));
  return ControlView::Needed(design);
}

QRect LabelView::Placement() const {
  QRect place = ControlView::Placement();
  if (!model_.WordWrap()) place.setSize(label_->sizeHint());
  return place;
}

}  // namespace dimwell::linux_platform::views
