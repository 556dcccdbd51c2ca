/*
 * Shows a document as wrapped text in a scrollable window. Mirror parses a changed document and
 * ApplyFont fetches the fonts, which ends in Reflow: it wraps the text to the client width,
 * corrects the scroll position and updates the bar. Requests from the bar, the keys and the wheel
 * end in ScrollTo, which limits the position and asks for a repaint. Paint draws the stored layout
 * shifted by scroll_, so scrolling does not wrap the text again.
 */
#include "platform/win32/views/doc_view.h"

#include <algorithm>

#include "platform/win32/last_error.h"
#include "settings/settings_form.h"

namespace dimwell::win32::views {

namespace {

constexpr const wchar_t* kWindowClassName = L"DimwellDocumentView";
// The space between the text and the edges, at 96 DPI, as an HTML page has it.
constexpr int kMarginWidth = 10;
constexpr int kMarginHeight = 5;
constexpr int kPointsPerInch = 72;
// The wheel setting of Windows before anyone changed it, for when it cannot be read.
constexpr UINT kDefaultWheelLines = 3;

// Ends the painting on every way out of the scope, exceptions included. Without EndPaint the
// painting that BeginPaint started would stay open.
class PaintScope {
 public:
  explicit PaintScope(HWND window) : window_(window), dc_(BeginPaint(window, &paint_)) {}
  ~PaintScope() { EndPaint(window_, &paint_); }
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;
  HDC Dc() const { return dc_; }

 private:
  HWND window_;
  // Must stay declared before dc_: members are initialised in this order, and the other way round
  // the braces would clear what BeginPaint has just filled in.
  PAINTSTRUCT paint_{};
  HDC dc_;
};

}  // namespace

DocView::DocView(ui::HtmlViewer& model, HWND parent, DpiContext& context)
    : ControlView(model, context), model_(model) {
  // The handlers are set before the window is created, since its first messages arrive during the
  // creation.
  OnMessage(WM_SIZE, "Documentation layout", [this](const WindowMessage&) {
    Reflow();
    return kHandled;
  });
  OnMessage(WM_PAINT, "Documentation painting", [this](const WindowMessage&) {
    Paint();
    return kHandled;
  });
  // The painting covers every pixel.
  OnMessage(WM_ERASEBKGND, "Documentation painting",
            [](const WindowMessage&) { return LRESULT{TRUE}; });
  OnMessage(WM_VSCROLL, "Documentation scrolling", [this](const WindowMessage& message) {
    Scroll(LOWORD(message.wParam));
    return kHandled;
  });
  OnMessage(WM_MOUSEWHEEL, "Documentation scrolling", [this](const WindowMessage& message) {
    OnWheel(GET_WHEEL_DELTA_WPARAM(message.wParam));
    return kHandled;
  });
  OnMessage(WM_LBUTTONDOWN, "Documentation focus", [](const WindowMessage& message) {
    SetFocus(message.window);
    return kHandled;
  });
  // Asks a dialog-style message loop to pass the arrow keys on instead of moving the focus with
  // them.
  OnMessage(WM_GETDLGCODE, "Documentation keys",
            [](const WindowMessage&) { return LRESULT{DLGC_WANTARROWS}; });
  OnMessage(WM_KEYDOWN, "Documentation keys", [this](const WindowMessage& message) {
    OnKey(message.wParam);
    return kHandled;
  });
  Attach(CreateBound({.name = kWindowClassName, .cursor = LoadCursorW(nullptr, IDC_ARROW)}, 0,
                     kChildStyle | WS_VSCROLL, parent));
  Follow();
}

void DocView::Mirror() {
  if (model_.Document() != parsedDocument_) {
    parsedDocument_ = model_.Document();
    lines_ = ParseMarkup(parsedDocument_);
    // A position in the former text means nothing in the new one, so reading starts at the top.
    scroll_ = 0;
  }
  // Called for every change, because the default font may be what changed; it also wraps the newly
  // parsed lines.
  ApplyFont();
}

// The model's size is in points and becomes a height at 96 DPI: 12 points give -MulDiv(12, 96, 72)
// = -16, which the context scales to -24 at 144 DPI. The negative sign makes GDI match the
// character height rather than the cell height. An empty name or a size of 0 or less falls back to
// the form's font.
void DocView::ApplyFont() {
  const platform::FontSpec font{model_.DefFontName().empty() ? kFormFontName : model_.DefFontName(),
                                model_.DefFontSize() > 0
                                    ? -MulDiv(model_.DefFontSize(), kDesignDpi, kPointsPerInch)
                                    : kFormFontHeight};
  // The context owns both fonts. Layout() comes through here after a DPI change and replaces the
  // handles before the window gets its new size.
  regular_ = Context().Font(font);
  bold_ = Context().Font(font, FW_BOLD);
  Reflow();
}

void DocView::Reflow() {
  // Before its first placement the window has no size to wrap the text in. The first WM_SIZE comes
  // even before the view holds its window, while CreateWindowEx runs.
  RECT client{};
  if (Handle() == nullptr || !GetClientRect(Handle(), &client) || client.right <= 0 ||
      regular_ == nullptr) {
    return;
  }
  const WindowDc dc(Handle());
  // The margin is taken off on both sides: 300 client pixels at 96 DPI leave 300 - 2 * 10 = 280
  // for the text.
  layout_ = LayOutDocument(dc.Get(), lines_, regular_, bold_,
                           client.right - 2 * Context().Scale(kMarginWidth));
  UpdateScrollBar();
  InvalidateRect(Handle(), nullptr, FALSE);
}

int DocView::ClientHeight() const {
  RECT client{};
  GetClientRect(Handle(), &client);
  return client.bottom;
}

// A text of 500 pixels with margins of 5 makes 510; in a window 200 high it scrolls by up to 310.
// A text that fits gives 0.
int DocView::MaxScroll() const {
  const int contentHeight = layout_.height + 2 * Context().Scale(kMarginHeight);
  return std::max(0, contentHeight - ClientHeight());
}

void DocView::UpdateScrollBar() {
  // The new layout may be shorter than the old one, or the window higher, so the old position may
  // lie past the end.
  scroll_ = std::clamp(scroll_, 0, MaxScroll());
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  // The bar stays, disabled, when the text fits: the width to wrap in does not change with it.
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  info.nMin = 0;
  // The range includes its last value, and the bar lets the thumb go up to nMax - nPage + 1. With
  // a MaxScroll() of 310 and a page of 200, nMax is 509 and the last position 310 again.
  info.nMax = MaxScroll() + ClientHeight() - 1;
  info.nPage = static_cast<UINT>(ClientHeight());
  info.nPos = scroll_;
  SetScrollInfo(Handle(), SB_VERT, &info, TRUE);
}

void DocView::ScrollTo(int position) {
  position = std::clamp(position, 0, MaxScroll());
  // At either end of the text further requests change nothing and cause no repaint.
  if (position == scroll_) return;
  scroll_ = position;
  SetScrollPos(Handle(), SB_VERT, scroll_, TRUE);
  InvalidateRect(Handle(), nullptr, FALSE);
}

void DocView::Scroll(WORD request) {
  switch (request) {
    case SB_LINEUP:
      ScrollTo(scroll_ - layout_.lineHeight);
      break;
    case SB_LINEDOWN:
      ScrollTo(scroll_ + layout_.lineHeight);
      break;
    case SB_PAGEUP:
      ScrollTo(scroll_ - ClientHeight());
      break;
    case SB_PAGEDOWN:
      ScrollTo(scroll_ + ClientHeight());
      break;
    case SB_TOP:
      ScrollTo(0);
      break;
    case SB_BOTTOM:
      ScrollTo(MaxScroll());
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      // The message carries only 16 bits of the position; the bar has all 32.
      SCROLLINFO info{};
      info.cbSize = sizeof(info);
      info.fMask = SIF_TRACKPOS;
      if (GetScrollInfo(Handle(), SB_VERT, &info)) ScrollTo(info.nTrackPos);
      break;
    }
    default:
      break;
  }
}

// A notch is WHEEL_DELTA, 120: with 3 lines of 16 pixels it moves the text by 48. Wheels with a
// finer resolution send smaller deltas and move it in proportion, 12 pixels for a delta of 30.
void DocView::OnWheel(int delta) {
  UINT lines = kDefaultWheelLines;
  if (!SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0)) lines = kDefaultWheelLines;
  // A turn away from the user (a positive delta) goes up the page.
  const int step =
      lines == WHEEL_PAGESCROLL ? ClientHeight() : static_cast<int>(lines) * layout_.lineHeight;
  ScrollTo(scroll_ - MulDiv(delta, step, WHEEL_DELTA));
}

void DocView::OnKey(WPARAM key) {
  switch (key) {
    case VK_UP:
      Scroll(SB_LINEUP);
      break;
    case VK_DOWN:
      Scroll(SB_LINEDOWN);
      break;
    case VK_PRIOR:
      Scroll(SB_PAGEUP);
      break;
    case VK_NEXT:
      Scroll(SB_PAGEDOWN);
      break;
    case VK_HOME:
      Scroll(SB_TOP);
      break;
    case VK_END:
      Scroll(SB_BOTTOM);
      break;
    default:
      break;
  }
}

void DocView::Paint() {
  const PaintScope paint(Handle());
  RECT client{};
  GetClientRect(Handle(), &client);
  // There is nothing to draw, but the PaintScope above still marks the window as painted.
  if (client.right <= 0 || client.bottom <= 0) return;
  // Drawn off screen first, so that scrolling does not flicker; without the memory for that, it
  // is drawn straight to the screen.
  const UniqueDc memory(CreateCompatibleDC(paint.Dc()));
  const UniqueGdiObject buffer(
      memory ? CreateCompatibleBitmap(paint.Dc(), client.right, client.bottom) : nullptr);
  if (!buffer) {
    Draw(paint.Dc(), client);
    return;
  }
  // Declared after the bitmap and the memory DC, so it is destroyed before them.
  const DcSelection selected(memory.Get(), buffer.Get());
  Draw(memory.Get(), client);
  if (!BitBlt(paint.Dc(), 0, 0, client.right, client.bottom, memory.Get(), 0, 0, SRCCOPY)) {
    ThrowLastError("BitBlt");
  }
}

void DocView::Draw(HDC dc, const RECT& client) const {
  FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  const int left = Context().Scale(kMarginWidth);
  const int top = Context().Scale(kMarginHeight) - scroll_;
  for (const PlacedText& text : layout_.texts) {
    const int y = top + text.y;
    // Skips rows that lie wholly outside the window. A row of height 16 at y = -10 still shows its
    // lower 6 pixels and is drawn.
    if (y + layout_.lineHeight <= 0 || y >= client.bottom) continue;
    const DcSelection font(dc, text.bold ? bold_ : regular_);
    TextOutW(dc, left + text.x, y, text.text.c_str(), static_cast<int>(text.text.size()));
  }
}

}  // namespace dimwell::win32::views
