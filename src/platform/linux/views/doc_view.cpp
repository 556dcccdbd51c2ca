/*
 * Shows the model's markup as rich text in a browser widget, with a font taken from the model's
 * default name and point size.
 */
#include "platform/linux/views/doc_view.h"

#include "platform/linux/views/doc_html.h"
#include "settings/settings_form.h"

namespace dimwell::linux_platform::views {

namespace {

constexpr int kPointsPerInch = 72;

}  // namespace

DocView::DocView(ui::HtmlViewer& model, QWidget* parent, DpiScale& scale)
    : ControlView(model, new QTextBrowser(parent), scale),
      model_(model),
      browser_(static_cast<QTextBrowser*>(Widget())) {
  browser_->setOpenLinks(false);
  browser_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Follow();
}

void DocView::Mirror() {
  // The base class lays out again only when Font() changes, so a new DefFontName or DefFontSize is
  // applied here.
  Layout();
  // Setting an unchanged page again would lose the reader's scroll position.
  if (model_.Document() == shownDocument_) return;
  shownDocument_ = model_.Document();
  browser_->setHtml(QString::fromStdString(DocumentHtml(ParseMarkup(shownDocument_))));
}

// 10 points give -(960 / 72) = -13, the fraction dropped; 0 or less takes kFormFontHeight.
QFont DocView::WidgetFont() const {
  // In pixels at 96 DPI like every other font of the window, so that it scales with them.
  const int height = model_.DefFontSize() > 0
                         ? -(model_.DefFontSize() * static_cast<int>(kDesignDpi) / kPointsPerInch)
                         : kFormFontHeight;
  return Scale().Font(
      {model_.DefFontName().empty() ? kFormFontName : model_.DefFontName(), height});
}

}  // namespace dimwell::linux_platform::views
