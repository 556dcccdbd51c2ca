// The low-level mouse hook seam on Windows (WH_MOUSE_LL).
//
// The system calls a plain function, without any context, so a static trampoline turns every
// event into the program's terms and forwards it to the procedure of the one hook installed, and
// passes it on down the system's chain when the procedure answers Pass; a second Install while a
// hook is installed fails (answers 0). A Remove forgets the hook even when the system refuses it,
// so that a hook the system has dropped cannot block the next Install. The system calls the hook on
// the installing thread, whenever that thread takes messages. An exception must not unwind through
// the system's frames: the procedure runs under the program's error policy, and GuardCallback is
// the last resort for the trampoline's own work.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/mouse_hook.h"

namespace dimwell::win32 {

class Win32MouseHook final : public platform::MouseHook {
 public:
  Win32MouseHook() = default;
  // Removes a hook that is still installed: the trampoline must not reach a destroyed object.
  ~Win32MouseHook() override;
  Win32MouseHook(const Win32MouseHook&) = delete;
  Win32MouseHook& operator=(const Win32MouseHook&) = delete;

  platform::HookHandle Install(platform::MouseHookProcedure procedure) override;
  bool Remove(platform::HookHandle hook) override;
  uint32_t LastError() override { return lastError_; }

 private:
  static LRESULT CALLBACK Trampoline(int nCode, WPARAM wParam, LPARAM lParam);
  // The hook installed now, null while none is.
  static HHOOK CurrentHook() { return installed_ != nullptr ? installed_->hook_ : nullptr; }

  // The object whose hook is installed; null while none is.
  static Win32MouseHook* installed_;
  HHOOK hook_ = nullptr;
  platform::MouseHookProcedure procedure_;
  DWORD lastError_ = 0;
};

}  // namespace dimwell::win32
