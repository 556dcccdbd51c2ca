// The documentation viewer: the documentation page (see i18n/markup_reader.h) word-wrapped in the
// default font, read-only, with a vertical scroll bar. The markup is read once per document.
// The documents have no links (the reader keeps a link's text only), so nothing in the viewer
// navigates.
#pragma once

#include <QTextBrowser>
#include <string>

#include "platform/linux/views/control_view.h"

namespace dimwell::linux_platform::views {

class DocView final : public ControlView {
 public:
  DocView(ui::HtmlViewer& model, QWidget* parent, DpiScale& scale);

 private:
  void Mirror() override;
  // The model's default font, in points.
  QFont WidgetFont() const override;

  ui::HtmlViewer& model_;
  QTextBrowser* browser_;
  std::string shownDocument_;
};

}  // namespace dimwell::linux_platform::views
