#include "platform/win32/callback_guard.h"

#include <exception>
#include <utility>

namespace dimwell::win32 {
namespace {

// Only the GUI thread dispatches messages, so one slot serves the program.
std::exception_ptr& KeptException() {
  static std::exception_ptr kept;
  return kept;
}

}  // namespace

void GuardCallback(const std::function<void()>& callback) {
  try {
    callback();
  } catch (...) {
    if (!KeptException()) KeptException() = std::current_exception();
  }
}

void RethrowGuarded() {
  if (std::exception_ptr kept = std::exchange(KeptException(), nullptr)) {
    std::rethrow_exception(kept);
  }
}

}  // namespace dimwell::win32
