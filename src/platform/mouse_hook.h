// Low-level mouse hook seam (WH_MOUSE_LL).
//
// Contract:
//  - Install answers a non-zero handle, or 0 on failure. While installed, the procedure is called
//    on the installing (GUI) thread for every mouse event of the desktop, whenever that thread
//    takes messages, until Remove.
//  - The procedure answers non-zero to swallow the event, or what CallNext answers to pass it on.
//  - CallNext ignores a hook handle of 0.
//  - The system may drop a hook without notice: Windows removes a low-level hook whose procedure
//    did not answer within its LowLevelHooksTimeout, which happens while the GUI thread waits in a
//    slow WMI or DDC/CI call. The procedure is then never called again and a later Remove fails.
//  - Remove answers false when the system refused to remove the hook, typically because it had
//    dropped it already; LastError then gives the error code (GetLastError). Either way the handle
//    is spent: the system has removed the hook or will, so the caller forgets it and installs a
//    new hook when it needs one.
#pragma once

#include <cstdint>
#include <functional>

namespace dimwell::platform {

inline constexpr int kHcAction = 0;
inline constexpr uint32_t kWmMouseMove = 0x0200;
inline constexpr uint32_t kWmMouseWheel = 0x020A;

// MSLLHOOKSTRUCT: for a wheel event the high word of mouseData is the signed wheel delta,
// positive when the wheel turned away from the user.
struct MouseEventRecord {
  int32_t x = 0;
  int32_t y = 0;
  uint32_t mouseData = 0;
  uint32_t flags = 0;
  uint32_t time = 0;
  uintptr_t extraInfo = 0;
};

using HookHandle = uintptr_t;
using MouseHookProcedure =
    std::function<intptr_t(int nCode, uint32_t wParam, const MouseEventRecord& event)>;

class MouseHook {
 public:
  virtual ~MouseHook() = default;
  virtual HookHandle Install(MouseHookProcedure procedure) = 0;
  virtual bool Remove(HookHandle hook) = 0;
  // The error code of the last Remove that failed.
  virtual uint32_t LastError() = 0;
  virtual intptr_t CallNext(HookHandle hook, int nCode, uint32_t wParam,
                            const MouseEventRecord& event) = 0;
};

}  // namespace dimwell::platform
