// The low-level mouse hook seam on Windows (WH_MOUSE_LL).
//
// The system calls a low-level hook on the thread that installed it, through that thread's message
// loop, and drops the hook when that thread does not answer within LowLevelHooksTimeout. So the
// hook lives on a thread of its own, which does nothing but wait in GetMessage: the hook is
// answered at once whatever the GUI thread is busy with. Install and Remove run on that thread as
// requests of the calling (GUI) thread, which waits for them; they take microseconds, as the hook's
// thread never waits for anything but its messages.
//
// The thread lives from the first Install to the destruction of this object, installing and
// removing hooks on request, rather than one thread per hook: the pointer crosses the icon often,
// every crossing installs a hook, and a thread started and joined each time would cost more than
// the hook itself, while an idle thread waiting in GetMessage costs nothing.
//
// The system calls a plain function, without any context, so a static trampoline turns every
// event into the program's terms and forwards it to the procedure of the one hook installed, and
// passes it on down the system's chain when the procedure answers Pass; a second Install while a
// hook is installed fails (answers 0). A Remove forgets the hook even when the system refuses it,
// so that a hook the system has dropped cannot block the next Install. The trampoline's state is
// the hook thread's alone. An exception must not unwind through the system's frames: the trampoline
// catches whatever escapes the procedure and passes the event on.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

#include "platform/mouse_hook.h"
#include "platform/win32/unique_handle.h"

namespace dimwell::win32 {

class Win32MouseHook final : public platform::MouseHook {
 public:
  Win32MouseHook() = default;
  // Removes a hook that is still installed, as the trampoline must not reach a destroyed object,
  // and ends the hook's thread.
  ~Win32MouseHook() override;
  Win32MouseHook(const Win32MouseHook&) = delete;
  Win32MouseHook& operator=(const Win32MouseHook&) = delete;

  platform::HookHandle Install(platform::MouseHookProcedure procedure) override;
  bool Remove(platform::HookHandle hook) override;
  uint32_t LastError() override { return lastError_; }

 private:
  static DWORD WINAPI ThreadMain(LPVOID self);
  static LRESULT CALLBACK Trampoline(int nCode, WPARAM wParam, LPARAM lParam);
  // The hook installed now, null while none is.
  static HHOOK CurrentHook() { return installed_ != nullptr ? installed_->hook_ : nullptr; }

  // Runs `request` on the hook's thread, starting the thread at the first request, and returns once
  // it has run. False when the thread could not be started or reached; lastError_ then says why.
  bool OnHookThread(const std::function<void()>& request);
  bool StartThread();

  // The object whose hook is installed; null while none is. The hook thread's alone.
  static Win32MouseHook* installed_;
  // The hook thread's alone.
  HHOOK hook_ = nullptr;
  platform::MouseHookProcedure procedure_;
  // Written on the hook's thread by a request, read by the caller once the request has run.
  DWORD lastError_ = 0;
  UniqueKernelHandle thread_;
  DWORD threadId_ = 0;
  // Signalled when the thread has its message queue, and when it has run a request.
  UniqueKernelHandle requestDone_;
};

}  // namespace dimwell::win32
