/*
 * Wraps the window and GDI calls that the views share, so that a failed creation, text change,
 * selection or DC request surfaces as an exception. The two guard classes acquire in their
 * constructors here and release in the destructors of the header.
 */
#include "platform/win32/views/native_window.h"

#include "platform/win32/last_error.h"
#include "platform/win32/wide_text.h"

namespace dimwell::win32::views {

UniqueWindow CreateChildWindow(HWND parent, const wchar_t* windowClass, DWORD style,
                               DWORD extendedStyle) {
  UniqueWindow window(CreateWindowExW(extendedStyle, windowClass, L"", kChildStyle | style, 0, 0, 0,
                                      0, parent, nullptr, ProgramInstance(), nullptr));
  if (!window) ThrowLastError("CreateWindowExW");
  return window;
}

std::wstring WindowText(HWND window) {
  // The extra character is for the terminator, which GetWindowTextW counts in the buffer size but
  // not in its result: an empty text gets a buffer of 1 and is resized to 0.
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

void SetWindowTextIfChanged(HWND window, std::string_view utf8) {
  const std::wstring text = Widen(utf8);
  if (text == WindowText(window)) return;
  if (!SetWindowTextW(window, text.c_str())) ThrowLastError("SetWindowTextW");
}

DcSelection::DcSelection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {
  // Throwing from the constructor means the destructor never runs, so a failed selection is not
  // undone.
  if (previous_ == nullptr || previous_ == HGDI_ERROR) ThrowLastError("SelectObject");
}

WindowDc::WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {
  if (dc_ == nullptr) ThrowLastError("GetDC");
}

}  // namespace dimwell::win32::views
