#include "platform/linux/qt/linux_mouse_hook.h"

#include <cerrno>
#include <utility>

namespace dimwell::linux_qt {

platform::HookHandle LinuxMouseHook::Install(platform::MouseHookProcedure procedure) {
  if (installed_ != 0) return 0;
  // Never 0, and never a handle given out before, so a stale handle cannot remove a new hook.
  installed_ = ++lastHandle_;
  procedure_ = std::move(procedure);
  return installed_;
}

bool LinuxMouseHook::Remove(platform::HookHandle hook) {
  if (hook == 0 || hook != installed_) {
    lastError_ = EINVAL;
    return false;
  }
  installed_ = 0;
  procedure_ = nullptr;
  return true;
}

std::optional<platform::HookAnswer> LinuxMouseHook::Deliver(const platform::MouseEvent& event) {
  if (installed_ == 0) return std::nullopt;
  // A copy: the procedure may remove its own hook while it runs.
  const platform::MouseHookProcedure procedure = procedure_;
  return procedure(event);
}

}  // namespace dimwell::linux_qt
