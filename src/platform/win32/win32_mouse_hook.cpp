#include "platform/win32/win32_mouse_hook.h"

#include <optional>
#include <utility>

namespace dimwell::win32 {

namespace {

// WHEEL_DELTA: what one notch of a standard wheel reports.
constexpr int kWheelDelta = 120;

// A request of another thread for the hook's thread; lParam points to the request.
constexpr UINT kRunRequest = WM_APP;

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
  if (!thread_) return;
  const bool ran = OnHookThread([this] {
    // Whatever the system answers: a hook it dropped is gone either way.
    if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
    if (installed_ == this) installed_ = nullptr;
    hook_ = nullptr;
    procedure_ = nullptr;
    PostQuitMessage(0);
  });
  // A thread that cannot be reached cannot be told to end either; the process's end ends it.
  if (ran) WaitForSingleObject(thread_.Get(), INFINITE);
}

bool Win32MouseHook::StartThread() {
  requestDone_.Reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  if (!requestDone_) {
    lastError_ = GetLastError();
    return false;
  }
  thread_.Reset(CreateThread(nullptr, 0, ThreadMain, this, 0, &threadId_));
  if (!thread_) {
    lastError_ = GetLastError();
    return false;
  }
  // The thread has a message queue, and can take requests, once it has signalled.
  WaitForSingleObject(requestDone_.Get(), INFINITE);
  return true;
}

DWORD WINAPI Win32MouseHook::ThreadMain(LPVOID self) {
  auto* const hook = static_cast<Win32MouseHook*>(self);
  MSG message;
  // The first call of a message function gives the thread its queue; until then a thread message
  // posted to it would be lost.
  PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
  SetEvent(hook->requestDone_.Get());
  // The system calls the hook from inside GetMessage. The thread has no window, so what it takes
  // is requests and the quit message alone.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.hwnd == nullptr && message.message == kRunRequest) {
      (*reinterpret_cast<const std::function<void()>*>(message.lParam))();
      SetEvent(hook->requestDone_.Get());
    }
  }
  return 0;
}

bool Win32MouseHook::OnHookThread(const std::function<void()>& request) {
  if (!thread_ && !StartThread()) return false;
  if (!PostThreadMessageW(threadId_, kRunRequest, 0, reinterpret_cast<LPARAM>(&request))) {
    lastError_ = GetLastError();
    return false;
  }
  // Never long: the hook's thread only ever waits for its messages.
  WaitForSingleObject(requestDone_.Get(), INFINITE);
  return true;
}

platform::HookHandle Win32MouseHook::Install(platform::MouseHookProcedure procedure) {
  HHOOK installed = nullptr;
  const bool ran = OnHookThread([this, &procedure, &installed] {
    if (installed_ != nullptr) return;
    // A low-level hook runs in this process, so the module handle is the program's own.
    hook_ = SetWindowsHookExW(WH_MOUSE_LL, Trampoline, GetModuleHandleW(nullptr), 0);
    if (hook_ == nullptr) return;
    procedure_ = std::move(procedure);
    installed_ = this;
    installed = hook_;
  });
  if (!ran) return 0;
  return reinterpret_cast<platform::HookHandle>(installed);
}

bool Win32MouseHook::Remove(platform::HookHandle hook) {
  bool removed = false;
  const bool ran = OnHookThread([this, hook, &removed] {
    removed = UnhookWindowsHookEx(ToHhook(hook)) != FALSE;
    if (!removed) lastError_ = GetLastError();
    // Forgotten even when the unhook failed: the system fails it for a hook it has dropped already
    // (a procedure that missed the LowLevelHooksTimeout), and a hook still counted as installed
    // would make every later Install answer 0.
    if (installed_ == this && ToHhook(hook) == hook_) {
      installed_ = nullptr;
      hook_ = nullptr;
      procedure_ = nullptr;
    }
  });
  return ran && removed;
}

LRESULT CALLBACK Win32MouseHook::Trampoline(int nCode, WPARAM wParam, LPARAM lParam) {
  // A code other than HC_ACTION carries no event to look at.
  if (installed_ == nullptr || nCode != HC_ACTION) {
    return CallNextHookEx(CurrentHook(), nCode, wParam, lParam);
  }
  const platform::MouseEvent event =
      ToEvent(wParam, *reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam));
  std::optional<platform::HookAnswer> answer;
  try {
    answer = installed_->procedure_(event);
  } catch (...) {
    // The procedure hands its own errors to the GUI thread, whose log it is; whatever escapes it
    // even so leaves it without an answer.
  }
  // Any non-zero answer swallows the event.
  if (answer == platform::HookAnswer::Swallow) return 1;
  // A procedure that threw has no answer: the event goes on as if there were no hook.
  return CallNextHookEx(CurrentHook(), nCode, wParam, lParam);
}

}  // namespace dimwell::win32
