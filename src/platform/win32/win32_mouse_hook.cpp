#include "platform/win32/win32_mouse_hook.h"

#include <optional>
#include <utility>

#include "platform/win32/callback_guard.h"

namespace dimwell::win32 {

namespace {

// WHEEL_DELTA: what one notch of a standard wheel reports.
constexpr int kWheelDelta = 120;

// A high-resolution wheel reports fractions of a notch; each still turns in its direction.
int Notches(int16_t delta) {
  if (delta > 0) return (delta + kWheelDelta - 1) / kWheelDelta;
  if (delta < 0) return -((-delta + kWheelDelta - 1) / kWheelDelta);
  return 0;
}

platform::MouseEvent ToEvent(WPARAM message, const MSLLHOOKSTRUCT& record) {
  const platform::ScreenPoint at{record.pt.x, record.pt.y};
  switch (message) {
    case WM_MOUSEMOVE:
      return {.kind = platform::MouseEvent::Kind::Move, .at = at};
    case WM_MOUSEWHEEL:
      // The high word of mouseData is the signed wheel delta.
      return {.kind = platform::MouseEvent::Kind::Wheel,
              .at = at,
              .notches = Notches(static_cast<int16_t>(HIWORD(record.mouseData)))};
    default:
      return {.kind = platform::MouseEvent::Kind::Other, .at = at};
  }
}

HHOOK ToHhook(platform::HookHandle hook) {
  return reinterpret_cast<HHOOK>(hook);
}

}  // namespace

Win32MouseHook* Win32MouseHook::installed_ = nullptr;

Win32MouseHook::~Win32MouseHook() {
  if (hook_ != nullptr) Remove(reinterpret_cast<platform::HookHandle>(hook_));
}

platform::HookHandle Win32MouseHook::Install(platform::MouseHookProcedure procedure) {
  if (installed_ != nullptr) return 0;
  // A low-level hook runs in this process, so the module handle is the program's own.
  hook_ = SetWindowsHookExW(WH_MOUSE_LL, Trampoline, GetModuleHandleW(nullptr), 0);
  if (hook_ == nullptr) return 0;
  procedure_ = std::move(procedure);
  installed_ = this;
  return reinterpret_cast<platform::HookHandle>(hook_);
}

bool Win32MouseHook::Remove(platform::HookHandle hook) {
  const bool removed = UnhookWindowsHookEx(ToHhook(hook)) != FALSE;
  if (!removed) lastError_ = GetLastError();
  // Forgotten even when the unhook failed: the system fails it for a hook it has dropped already
  // (a procedure that missed the LowLevelHooksTimeout), and a hook still counted as installed
  // would make every later Install answer 0.
  if (installed_ == this && ToHhook(hook) == hook_) {
    installed_ = nullptr;
    hook_ = nullptr;
    procedure_ = nullptr;
  }
  return removed;
}

LRESULT CALLBACK Win32MouseHook::Trampoline(int nCode, WPARAM wParam, LPARAM lParam) {
  // An event may still arrive for a hook just removed; a code other than HC_ACTION carries no
  // event to look at.
  if (installed_ == nullptr || nCode != HC_ACTION) {
    return CallNextHookEx(CurrentHook(), nCode, wParam, lParam);
  }
  const platform::MouseEvent event =
      ToEvent(wParam, *reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam));
  std::optional<platform::HookAnswer> answer;
  GuardCallback([&] {
    // A copy: the procedure may remove its own hook while it runs, which resets procedure_. Made
    // inside the guard, as copying may run out of memory.
    const platform::MouseHookProcedure procedure = installed_->procedure_;
    answer = procedure(event);
  });
  // Any non-zero answer swallows the event.
  if (answer == platform::HookAnswer::Swallow) return 1;
  // A procedure that threw has no answer: the event goes on as if there were no hook. The hook
  // may be gone by now, having removed itself.
  return CallNextHookEx(CurrentHook(), nCode, wParam, lParam);
}

}  // namespace dimwell::win32
