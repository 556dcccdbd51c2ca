#include "platform/linux/views/log_view.h"

#include <QScrollBar>

namespace dimwell::linux_platform::views {

namespace {

// An entry may hold several lines of its own (the dump of the device table), broken at CR LF.
QString WithPlainLineBreaks(const std::string& entry) {
  QString text = QString::fromStdString(entry);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace('\r', '\n');
  return text;
}

}  // namespace

LogView::LogView(ui::Memo& model, QWidget* parent, DpiScale& scale)
    : ControlView(model, new QPlainTextEdit(parent), scale),
      model_(model),
      text_(static_cast<QPlainTextEdit*>(Widget())) {
  text_->setReadOnly(true);
  text_->setFrameShape(QFrame::NoFrame);
  text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  text_->viewport()->setCursor(Qt::ArrowCursor);
  Follow();
}

void LogView::Mirror() {
  const auto& lines = model_.Lines();
  if (shownLines_ >= lines.size()) return;
  for (; shownLines_ < lines.size(); ++shownLines_)
    text_->appendPlainText(WithPlainLineBreaks(lines[shownLines_]));
  QScrollBar* bar = text_->verticalScrollBar();
  bar->setValue(bar->maximum());
}

}  // namespace dimwell::linux_platform::views
