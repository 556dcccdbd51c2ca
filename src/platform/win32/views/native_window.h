// What every native view of the settings window shares: window ownership, creation of child
// controls, their texts and GDI selections.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/win32/unique_handle.h"
#include "platform/win32/window_base.h"

namespace dimwell::win32::views {

// A visible child window, placed later by its view. Siblings overlap (the group box and the tab
// control hold others), so each one clips the others out of its painting.
inline constexpr DWORD kChildStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;

// A child window of `parent` with kChildStyle. `windowClass` is a system or common control class.
// Throws std::system_error when the system refuses the window.
UniqueWindow CreateChildWindow(HWND parent, const wchar_t* windowClass, DWORD style,
                               DWORD extendedStyle = 0);

std::wstring WindowText(HWND window);
// Sets the text only when it differs: setting a text repaints the control, and in an edit field
// also moves the caret and sends a change notification.
void SetWindowTextIfChanged(HWND window, std::string_view utf8);

// An object selected into a DC for the lifetime of the selection; the DC gets its former object
// back before either goes, as GDI requires.
class DcSelection {
 public:
  DcSelection(HDC dc, HGDIOBJ object);
  ~DcSelection() { SelectObject(dc_, previous_); }
  DcSelection(const DcSelection&) = delete;
  DcSelection& operator=(const DcSelection&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// The client-area DC of a window, released on every path.
class WindowDc {
 public:
  explicit WindowDc(HWND window);
  ~WindowDc() { ReleaseDC(window_, dc_); }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  HDC Get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

}  // namespace dimwell::win32::views
