#include "platform/linux/views/button_view.h"

#include <QFontMetrics>

namespace dimwell::linux_platform::views {

ButtonView::ButtonView(ui::Button& model, QWidget* parent, DpiScale& scale)
    : ControlView(model, new QPushButton(parent), scale),
      model_(model),
      button_(static_cast<QPushButton*>(Widget())) {
  // The window is no dialog: Enter in another control presses no button.
  button_->setAutoDefault(false);
  Connect(button_, &QPushButton::clicked,
          [this] { FromUser("click", [this] { model_.UserClick(); }); });
  Follow();
}

QSize ButtonView::Needed(QSize design) const {
  // The caption with a margin of half a line on each side; the style's size hint asks a text
  // button to be far wider than the window's one-glyph button.
  const QFontMetrics metrics = button_->fontMetrics();
  return design.expandedTo(
      QSize(metrics.horizontalAdvance(button_->text()) + metrics.height(), metrics.height()));
}

void ButtonView::Mirror() {
  button_->setText(QString::fromStdString(model_.Caption()));
}

}  // namespace dimwell::linux_platform::views
