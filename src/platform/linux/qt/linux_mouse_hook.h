// The mouse hook seam on Linux.
//
// Linux has no system-wide mouse hook: neither X11 without grabbing the pointer nor Wayland lets a
// program hear every mouse event of the desktop. The only mouse events the program gets are those
// the tray host passes on for its own icon. So the hook keeps the seam's life cycle (Install,
// Remove, one hook at a time, a spent handle after Remove) and the tray hands it those events
// (Deliver): a wheel turn over the icon reaches the installed procedure as it would on Windows,
// and nothing else of the desktop ever does. The system never drops this hook on its own.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/mouse_hook.h"

namespace dimwell::linux_qt {

class LinuxMouseHook final : public platform::MouseHook {
 public:
  // 0 while another hook is installed.
  platform::HookHandle Install(platform::MouseHookProcedure procedure) override;
  // False for a handle that is not the installed hook (LastError is then EINVAL).
  bool Remove(platform::HookHandle hook) override;
  uint32_t LastError() override { return lastError_; }

  // Hands an event over the tray icon to the installed procedure; nullopt while none is
  // installed.
  std::optional<platform::HookAnswer> Deliver(const platform::MouseEvent& event);

 private:
  platform::HookHandle installed_ = 0;
  platform::HookHandle lastHandle_ = 0;
  platform::MouseHookProcedure procedure_;
  uint32_t lastError_ = 0;
};

}  // namespace dimwell::linux_qt
