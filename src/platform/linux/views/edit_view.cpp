#include "platform/linux/views/edit_view.h"

namespace dimwell::linux_platform::views {

EditView::EditView(ui::Edit& model, QWidget* parent, DpiScale& scale)
    : ControlView(model, new QLineEdit(parent), scale),
      model_(model),
      edit_(static_cast<QLineEdit*>(Widget())) {
  // textEdited comes from the user only; the model fires its own handler for the program's texts.
  Connect(edit_, &QLineEdit::textEdited, [this](const QString& text) {
    FromUser("change", [this, text] { model_.SetText(text.toStdString()); });
  });
  Follow();
}

QSize EditView::Needed(QSize design) const {
  // Its width is the design's: the size hint asks room for many more characters than a colour has.
  return design.expandedTo(QSize(0, edit_->minimumSizeHint().height()));
}

void EditView::Mirror() {
  // Text the user typed comes back unchanged and leaves the cursor where it is.
  const QString text = QString::fromStdString(model_.Text());
  if (edit_->text() != text) edit_->setText(text);
}

}  // namespace dimwell::linux_platform::views
