#include "platform/win32/views/doc_view.h"

#include <algorithm>

#include "platform/win32/callback_guard.h"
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

class PaintScope {
 public:
  explicit PaintScope(HWND window) : window_(window), dc_(BeginPaint(window, &paint_)) {}
  ~PaintScope() { EndPaint(window_, &paint_); }
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;
  HDC Dc() const { return dc_; }

 private:
  HWND window_;
  PAINTSTRUCT paint_{};
  HDC dc_;
};

}  // namespace

const wchar_t* DocView::WindowClass() {
  // Registered once for the process; the system removes it when the process ends.
  static const ATOM windowClass = [] {
    WNDCLASSEXW description{};
    description.cbSize = sizeof(description);
    description.lpfnWndProc = WindowProcedure;
    description.hInstance = ProgramInstance();
    description.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    description.lpszClassName = kWindowClassName;
    const ATOM registered = RegisterClassExW(&description);
    if (registered == 0) ThrowLastError("RegisterClassExW");
    return registered;
  }();
  return MAKEINTATOM(windowClass);
}

DocView::DocView(ui::THtmlViewer& model, HWND parent, DpiContext& context)
    : ControlView(model, CreateChildWindow(parent, WindowClass(), WS_VSCROLL), context),
      model_(model) {
  // Only now: the messages of the window's creation came before this object was complete.
  SetWindowLongPtrW(Handle(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  Follow();
}

DocView::~DocView() {
  SetWindowLongPtrW(Handle(), GWLP_USERDATA, 0);
}

LRESULT CALLBACK DocView::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* view = reinterpret_cast<DocView*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (view == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_SIZE:
      GuardCallback("Documentation layout", [view] { view->Reflow(); });
      return 0;
    case WM_PAINT:
      GuardCallback("Documentation painting", [view] { view->Paint(); });
      return 0;
    case WM_ERASEBKGND:
      return TRUE;  // the painting covers every pixel
    case WM_VSCROLL:
      GuardCallback("Documentation scrolling", [view, wParam] { view->Scroll(LOWORD(wParam)); });
      return 0;
    case WM_MOUSEWHEEL:
      GuardCallback("Documentation scrolling",
                    [view, wParam] { view->OnWheel(GET_WHEEL_DELTA_WPARAM(wParam)); });
      return 0;
    case WM_LBUTTONDOWN:
      SetFocus(window);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_KEYDOWN:
      GuardCallback("Documentation keys", [view, wParam] { view->OnKey(wParam); });
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

void DocView::Mirror() {
  if (model_.Document() != parsedDocument_) {
    parsedDocument_ = model_.Document();
    lines_ = ParseMarkup(parsedDocument_);
    scroll_ = 0;
  }
  ApplyFont();
}

void DocView::ApplyFont() {
  const platform::FontSpec font{model_.DefFontName().empty() ? kFormFontName : model_.DefFontName(),
                                model_.DefFontSize() > 0
                                    ? -MulDiv(model_.DefFontSize(), kDesignDpi, kPointsPerInch)
                                    : kFormFontHeight};
  regular_ = Context().Font(font);
  bold_ = Context().Font(font, FW_BOLD);
  Reflow();
}

void DocView::Reflow() {
  RECT client{};
  GetClientRect(Handle(), &client);
  // Before its first placement the window has no size to wrap the text in.
  if (client.right <= 0 || regular_ == nullptr) return;
  const WindowDc dc(Handle());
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

int DocView::MaxScroll() const {
  const int contentHeight = layout_.height + 2 * Context().Scale(kMarginHeight);
  return std::max(0, contentHeight - ClientHeight());
}

void DocView::UpdateScrollBar() {
  scroll_ = std::clamp(scroll_, 0, MaxScroll());
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  // The bar stays, disabled, when the text fits: the width to wrap in does not change with it.
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  info.nMin = 0;
  info.nMax = MaxScroll() + ClientHeight() - 1;
  info.nPage = static_cast<UINT>(ClientHeight());
  info.nPos = scroll_;
  SetScrollInfo(Handle(), SB_VERT, &info, TRUE);
}

void DocView::ScrollTo(int position) {
  position = std::clamp(position, 0, MaxScroll());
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
    if (y + layout_.lineHeight <= 0 || y >= client.bottom) continue;
    const DcSelection font(dc, text.bold ? bold_ : regular_);
    TextOutW(dc, left + text.x, y, text.text.c_str(), static_cast<int>(text.text.size()));
  }
}

}  // namespace dimwell::win32::views
