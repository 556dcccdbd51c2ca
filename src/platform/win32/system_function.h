// Calls newer than the oldest Windows the program runs on are looked up at run time: importing
// them would keep the program from starting on a system without them.
#pragma once

#include <windows.h>

namespace dimwell::win32 {

// The export `name` of `module`, a system DLL the process has loaded already (kernel32, user32),
// as a `Function` (e.g. decltype(GetSystemMetricsForDpi)); nullptr where the system lacks it.
template <typename Function>
Function* SystemFunction(const wchar_t* module, const char* name) {
  const HMODULE loaded = GetModuleHandleW(module);
  if (loaded == nullptr) return nullptr;
  // FARPROC stands for any function; the detour through void(*)() tells the compiler that the
  // caller vouches for the real signature.
  return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(GetProcAddress(loaded, name)));
}

}  // namespace dimwell::win32
