#include "platform/win32/views/log_view.h"

#include <stdexcept>
#include <string>

#include "platform/win32/wide_text.h"

namespace dimwell::win32::views {

namespace {

constexpr UINT_PTR kArrowPointerSubclass = 1;
// EM_SETLIMITTEXT with 0 lifts the limit of a multi-line edit (32767 characters by default), which
// the log of a long run would reach.
constexpr WPARAM kNoTextLimit = 0;

// An EDIT sets the text cursor itself; the log is read, not edited, and shows the arrow.
LRESULT CALLBACK ArrowPointerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR subclass, DWORD_PTR /*data*/) {
  if (message == WM_SETCURSOR && LOWORD(lParam) == HTCLIENT) {
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    return TRUE;
  }
  if (message == WM_NCDESTROY) RemoveWindowSubclass(window, ArrowPointerProcedure, subclass);
  return DefSubclassProc(window, message, wParam, lParam);
}

// An entry may hold several lines of its own (the dump of the device table); an EDIT breaks lines
// only at CR LF.
std::wstring WithEditLineBreaks(const std::string& text) {
  std::wstring converted;
  const std::wstring wide = Widen(text);
  converted.reserve(wide.size());
  for (size_t i = 0; i < wide.size(); ++i) {
    const wchar_t c = wide[i];
    if (c == L'\r' || c == L'\n') {
      converted += L"\r\n";
      if (c == L'\r' && i + 1 < wide.size() && wide[i + 1] == L'\n') ++i;
    } else {
      converted += c;
    }
  }
  return converted;
}

}  // namespace

LogView::LogView(ui::Memo& model, HWND parent, DpiContext& context)
    : ControlView(model, context), model_(model) {
  Attach(CreateChildWindow(parent, WC_EDITW,
                           ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL));
  if (!SetWindowSubclass(Handle(), ArrowPointerProcedure, kArrowPointerSubclass, 0)) {
    throw std::runtime_error("SetWindowSubclass failed for the log");
  }
  SendMessageW(Handle(), EM_SETLIMITTEXT, kNoTextLimit, 0);
  Follow();
}

HBRUSH LogView::ControlColor(HDC dc) {
  // A read-only EDIT asks for the colours of a static text, the button face.
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  return GetSysColorBrush(COLOR_WINDOW);
}

void LogView::Mirror() {
  const auto& lines = model_.Lines();
  if (shownLines_ >= lines.size()) return;
  std::wstring added;
  for (; shownLines_ < lines.size(); ++shownLines_) {
    if (shownLines_ > 0) added += L"\r\n";
    added += WithEditLineBreaks(lines[shownLines_]);
  }
  const auto end = static_cast<WPARAM>(GetWindowTextLengthW(Handle()));
  SendMessageW(Handle(), EM_SETSEL, end, static_cast<LPARAM>(end));
  SendMessageW(Handle(), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(added.c_str()));
  SendMessageW(Handle(), WM_VSCROLL, SB_BOTTOM, 0);
}

}  // namespace dimwell::win32::views
