// A Win32 call that must not fail (a GDI object, a window, a menu) throws std::system_error with
// the thread's last error code, so that the caller keeps what it had.
#pragma once

#include <windows.h>

#include <system_error>

namespace dimwell::win32 {

[[noreturn]] inline void ThrowLastError(const char* call) {
  throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), call);
}

}  // namespace dimwell::win32
