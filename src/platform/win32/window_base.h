// The base of the program's own windows: the settings window, the documentation view, the event
// loop's message-only window and the notification icon's hidden window.
//
// The system calls one procedure per window class and hands it nothing but the window's handle,
// so the C++ object behind a window has to be found from that handle. The base does it once:
//  - Every class of the base has the base's procedure. A class name can be registered only once
//    per process (a second RegisterClassExW fails), so each name is registered on first use and
//    kept until the process ends, when the system removes it.
//  - The object is bound to its window (GWLP_USERDATA) at WM_NCCREATE, the first message that
//    carries CreateWindowEx's lpCreateParams, so the messages that CreateWindowEx itself sends
//    (WM_CREATE, and the first WM_SIZE of a child) already reach it: an object creates its window
//    once everything its handlers use exists. It is unbound at WM_NCDESTROY, the last message of
//    a window, or when the object goes first.
//  - Every handler runs under the program's error policy (callback_guard.h): an error that escapes
//    it is one ERROR line, and the message gets the system's default answer, as if nobody had
//    handled it. An exception must never unwind into the system's frames.
//  - A child control sends its notifications (WM_COMMAND, WM_NOTIFY) and its colour requests
//    (WM_CTLCOLOR*) to its parent. The parent reflects them to the control's own object, found
//    from the control's handle through a window property of the control, not by searching.
//
// All of it lives on the GUI thread, as the windows do.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <string_view>

#include "platform/win32/unique_handle.h"

namespace dimwell::win32 {

HINSTANCE ProgramInstance();

struct WindowMessage {
  HWND window;
  UINT id;
  WPARAM wParam;
  LPARAM lParam;
};

// The answer of most messages once handled.
inline constexpr LRESULT kHandled = 0;

// What the system does with `message` when its window does not handle it (DefWindowProc).
LRESULT DefaultAnswer(const WindowMessage& message);

// A window class of the base. The first description of a name is the one registered.
struct WindowClass {
  const wchar_t* name;
  HICON icon = nullptr;
  HCURSOR cursor = nullptr;
  // Null for a window that paints every pixel itself or is never shown.
  HBRUSH background = nullptr;
};

// The object behind a child control, which answers what the control sends its parent.
class ControlTarget {
 public:
  // WM_COMMAND with the control's notification code.
  virtual void HandleCommand(WORD code) = 0;
  virtual void HandleNotify(const NMHDR& header) = 0;
  // The brush for WM_CTLCOLOR*, or nullptr for the system's colours.
  virtual HBRUSH ControlColor(HDC dc) = 0;

 protected:
  ~ControlTarget() = default;
};

struct ControlTargetTraits {
  static HWND Invalid() { return nullptr; }
  static void Close(HWND control);
};
// Removes the control's target before the control goes: a window must lose its properties before
// it is destroyed.
using ControlTargetBinding = UniqueHandle<HWND, ControlTargetTraits>;

// Makes `target` answer for `control` until the binding goes. Throws std::system_error when the
// system refuses the property.
[[nodiscard]] ControlTargetBinding BindControlTarget(HWND control, ControlTarget& target);

class WindowBase {
 public:
  using Handler = std::function<LRESULT(const WindowMessage&)>;

  WindowBase(const WindowBase&) = delete;
  WindowBase& operator=(const WindowBase&) = delete;

 protected:
  WindowBase() = default;
  // The window may outlive the object (its owner destroys it later): from here on its messages
  // get the default answer.
  ~WindowBase() { Unbind(); }

  // `handler` answers message `id`; `where` (a literal) names it in the log line of an error.
  void OnMessage(UINT id, std::string_view where, Handler handler);
  // A window of `windowClass`, bound to this object, one at a time. `title` is for a top-level
  // window. The window is handed over once CreateWindowEx returns: the handlers of the messages
  // before that find it in the message. Throws std::system_error when the system refuses the
  // class or the window.
  UniqueWindow CreateBound(const WindowClass& windowClass, DWORD extendedStyle, DWORD style,
                           HWND parent, const wchar_t* title = L"");
  // From here on the window's messages get the default answer: for an object whose members, as
  // they go, still make the window send messages.
  void Unbind();

 private:
  struct Entry {
    std::string_view where;
    Handler handler;
  };

  static LRESULT CALLBACK Procedure(HWND window, UINT id, WPARAM wParam, LPARAM lParam);
  static ATOM RegisteredClass(const WindowClass& windowClass);
  LRESULT Answer(const WindowMessage& message) const noexcept;

  std::map<UINT, Entry> handlers_;
  HWND bound_ = nullptr;
};

}  // namespace dimwell::win32
