// The documentation viewer: a window of its own that renders the HTML of the documentation page
// (see i18n/markup_reader.h) word-wrapped in the default font, with a vertical scroll bar. It is
// read-only and offers nothing to select; a click gives it the focus, so that the wheel and the
// arrow and page keys scroll it.
//
// The markup is read once per document; the text is wrapped again when the width or the fonts
// change, and drawn with GDI off screen.
#pragma once

#include <string>
#include <vector>

#include "i18n/markup_reader.h"
#include "platform/win32/views/control_view.h"
#include "platform/win32/views/doc_layout.h"
#include "platform/win32/window_base.h"

namespace dimwell::win32::views {

// A window of its own class. The window base comes after the control view, which owns the
// window: the object is unbound before its window is destroyed.
class DocView final : public ControlView, private WindowBase {
 public:
  DocView(ui::HtmlViewer& model, HWND parent, DpiContext& context);

 private:
  void Mirror() override;
  // The model's default font at the context's DPI, in regular and bold weight.
  void ApplyFont() override;
  void Reflow();
  void UpdateScrollBar();
  void ScrollTo(int position);
  // A scroll bar request (SB_*), also for the keys that stand for one.
  void Scroll(WORD request);
  void OnWheel(int delta);
  void OnKey(WPARAM key);
  void Paint();
  void Draw(HDC dc, const RECT& client) const;
  int ClientHeight() const;
  int MaxScroll() const;

  ui::HtmlViewer& model_;
  std::string parsedDocument_;
  std::vector<MarkupLine> lines_;
  HFONT regular_ = nullptr;
  HFONT bold_ = nullptr;
  DocLayout layout_;
  int scroll_ = 0;
};

}  // namespace dimwell::win32::views
