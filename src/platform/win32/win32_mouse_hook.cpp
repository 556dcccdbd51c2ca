#include "platform/win32/win32_mouse_hook.h"

#include <optional>
#include <utility>

#include "platform/win32/callback_guard.h"

namespace dimwell::win32 {

namespace {

platform::MouseEventRecord ToRecord(const MSLLHOOKSTRUCT& event) {
  return platform::MouseEventRecord{.x = event.pt.x,
                                    .y = event.pt.y,
                                    .mouseData = event.mouseData,
                                    .flags = event.flags,
                                    .time = event.time,
                                    .extraInfo = event.dwExtraInfo};
}

MSLLHOOKSTRUCT ToSystem(const platform::MouseEventRecord& event) {
  MSLLHOOKSTRUCT system{};
  system.pt = POINT{event.x, event.y};
  system.mouseData = event.mouseData;
  system.flags = event.flags;
  system.time = event.time;
  system.dwExtraInfo = event.extraInfo;
  return system;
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

intptr_t Win32MouseHook::CallNext(platform::HookHandle hook, int nCode, uint32_t wParam,
                                  const platform::MouseEventRecord& event) {
  MSLLHOOKSTRUCT system = ToSystem(event);
  return CallNextHookEx(ToHhook(hook), nCode, wParam, reinterpret_cast<LPARAM>(&system));
}

LRESULT CALLBACK Win32MouseHook::Trampoline(int nCode, WPARAM wParam, LPARAM lParam) {
  // An event may still arrive for a hook just removed.
  if (installed_ == nullptr) return CallNextHookEx(nullptr, nCode, wParam, lParam);
  const platform::MouseEventRecord event =
      ToRecord(*reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam));
  std::optional<LRESULT> answer;
  GuardCallback([&] {
    // A copy: the procedure may remove its own hook while it runs, which resets procedure_. Made
    // inside the guard, as copying may run out of memory.
    const platform::MouseHookProcedure procedure = installed_->procedure_;
    answer = procedure(nCode, static_cast<uint32_t>(wParam), event);
  });
  // A procedure that threw has no answer: the event goes on as if there were no hook.
  return answer ? *answer : CallNextHookEx(nullptr, nCode, wParam, lParam);
}

}  // namespace dimwell::win32
