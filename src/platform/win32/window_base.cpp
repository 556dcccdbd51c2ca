/*
 * Routes messages from the system's one window callback to C++ objects. Procedure finds the object
 * in the window's user data, and Answer offers the message first to the child control that sent
 * it, then to the handler registered for its id, and otherwise to the system. Control targets and
 * handlers both run through Guarded, so a failure in either ends in the default answer.
 * CreateBound passes the object through window creation and Procedure stores it there, so handlers
 * for creation messages have to be registered with OnMessage beforehand.
 */
#include "platform/win32/window_base.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "platform/win32/callback_guard.h"
#include "platform/win32/last_error.h"

namespace dimwell::win32 {
namespace {

constexpr const wchar_t* kControlTargetProperty = L"Dimwell.ControlTarget";
constexpr std::string_view kCommandWhere = "Control command";
constexpr std::string_view kNotifyWhere = "Control notification";
constexpr std::string_view kColorWhere = "Control colours";

// Runs `answer` under the error policy; a failed one leaves the message to the system.
LRESULT Guarded(std::string_view where, const WindowMessage& message,
                const std::function<LRESULT()>& answer) noexcept {
  // The guarded callback returns nothing, so the answer leaves through this variable, which counts
  // only when GuardCallback reports success.
  LRESULT result = 0;
  if (GuardCallback(where, [&] { result = answer(); })) return result;
  return DefaultAnswer(message);
}

// The target of `control`, when it is a child of `window`: a handle in a message could name any
// window, even one of another process, whose property would be no pointer of this one.
ControlTarget* TargetOf(HWND window, HWND control) {
  // GA_PARENT gives the immediate parent, so a grandchild is refused too. A child without the
  // property yields null from GetPropW, which callers treat the same way.
  if (control == nullptr || GetAncestor(control, GA_PARENT) != window) return nullptr;
  return static_cast<ControlTarget*>(GetPropW(control, kControlTargetProperty));
}

// The answer of the control's own target to a message that a child control sends its parent; none
// for other messages and for controls without a target.
std::optional<LRESULT> Reflect(const WindowMessage& message) noexcept {
  switch (message.id) {
    case WM_COMMAND: {
      // Menus and accelerators send commands too, without a control (lParam 0).
      ControlTarget* target = TargetOf(message.window, reinterpret_cast<HWND>(message.lParam));
      if (target == nullptr) return std::nullopt;
      return Guarded(kCommandWhere, message, [target, &message] {
        // The high word is the notification code, the low word the control's id: 0x03000005 is
        // code 0x0300 from control 5. The id is not needed, as the handle has already found the
        // target.
        target->HandleCommand(HIWORD(message.wParam));
        return kHandled;
      });
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(message.lParam);
      ControlTarget* target = TargetOf(message.window, header->hwndFrom);
      if (target == nullptr) return std::nullopt;
      return Guarded(kNotifyWhere, message, [target, header] {
        target->HandleNotify(*header);
        return kHandled;
      });
    }
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
      ControlTarget* target = TargetOf(message.window, reinterpret_cast<HWND>(message.lParam));
      if (target == nullptr) return std::nullopt;
      return Guarded(kColorWhere, message, [target, &message] {
        // The reply is the brush handle itself. The system does not delete it, so the target keeps
        // ownership and must keep it alive while it is in use.
        const HBRUSH brush = target->ControlColor(reinterpret_cast<HDC>(message.wParam));
        return brush != nullptr ? reinterpret_cast<LRESULT>(brush) : DefaultAnswer(message);
      });
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

HINSTANCE ProgramInstance() {
  return GetModuleHandleW(nullptr);
}

LRESULT DefaultAnswer(const WindowMessage& message) {
  return DefWindowProcW(message.window, message.id, message.wParam, message.lParam);
}

void ControlTargetTraits::Close(HWND control) {
  RemovePropW(control, kControlTargetProperty);
}

ControlTargetBinding BindControlTarget(HWND control, ControlTarget& target) {
  // The property holds the target's bare address, so the target must neither move nor go while the
  // binding exists.
  if (!SetPropW(control, kControlTargetProperty, &target)) ThrowLastError("SetPropW");
  return ControlTargetBinding(control);
}

void WindowBase::OnMessage(UINT id, std::string_view where, Handler handler) {
  // A second registration for the same id replaces the first. Only a view of `where` is stored, so
  // its text must outlive the entry.
  handlers_.insert_or_assign(id, Entry{where, std::move(handler)});
}

ATOM WindowBase::RegisteredClass(const WindowClass& windowClass) {
  static std::map<std::wstring, ATOM, std::less<>> registered;
  const std::wstring_view name = windowClass.name;
  if (const auto found = registered.find(name); found != registered.end()) return found->second;
  WNDCLASSEXW description{};
  description.cbSize = sizeof(description);
  description.lpfnWndProc = Procedure;
  description.hInstance = ProgramInstance();
  description.hIcon = windowClass.icon;
  description.hCursor = windowClass.cursor;
  description.hbrBackground = windowClass.background;
  description.lpszClassName = windowClass.name;
  const ATOM atom = RegisterClassExW(&description);
  if (atom == 0) ThrowLastError("RegisterClassExW");
  registered.emplace(name, atom);
  return atom;
}

UniqueWindow WindowBase::CreateBound(const WindowClass& windowClass, DWORD extendedStyle,
                                     DWORD style, HWND parent, const wchar_t* title) {
  // `this` travels as a WindowBase pointer, the type Procedure casts it back to. Position and size
  // start at zero, so the caller has to place the window.
  UniqueWindow window(CreateWindowExW(extendedStyle, MAKEINTATOM(RegisteredClass(windowClass)),
                                      title, style, 0, 0, 0, 0, parent, nullptr, ProgramInstance(),
                                      this));
  if (!window) ThrowLastError("CreateWindowExW");
  return window;
}

void WindowBase::Unbind() {
  if (bound_ == nullptr) return;
  SetWindowLongPtrW(bound_, GWLP_USERDATA, 0);
  bound_ = nullptr;
}

LRESULT CALLBACK WindowBase::Procedure(HWND window, UINT id, WPARAM wParam, LPARAM lParam) {
  // Binding comes before the lookup below, so that WM_NCCREATE itself already reaches the object.
  if (id == WM_NCCREATE) {
    if (auto* object = static_cast<WindowBase*>(
            reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams)) {
      object->bound_ = window;
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
    }
  }
  const WindowMessage message{window, id, wParam, lParam};
  auto* object = reinterpret_cast<WindowBase*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Null before WM_NCCREATE (a top-level window can get WM_GETMINMAXINFO earlier) and again after
  // Unbind.
  if (object == nullptr) return DefaultAnswer(message);
  const LRESULT answer = object->Answer(message);
  // The object is used once more after its handler returns, so a WM_NCDESTROY handler must not
  // destroy it.
  if (id == WM_NCDESTROY) object->Unbind();
  return answer;
}

LRESULT WindowBase::Answer(const WindowMessage& message) const noexcept {
  // Reflection wins: a window's own WM_COMMAND handler sees only commands whose sender has no
  // target, such as menu items.
  if (const std::optional<LRESULT> reflected = Reflect(message)) return *reflected;
  const auto found = handlers_.find(message.id);
  if (found == handlers_.end()) return DefaultAnswer(message);
  // The handler is called in place in the map, so it must not replace its own entry while running.
  return Guarded(found->second.where, message,
                 [&handler = found->second.handler, &message] { return handler(message); });
}

}  // namespace dimwell::win32
