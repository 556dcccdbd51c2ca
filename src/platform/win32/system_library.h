// System DLLs that are no KnownDLLs, loaded by full path from the system directory.
//
// The loader looks for an imported DLL next to the program first, before the program can restrict
// the search: a DLL of that name planted beside it would run with the program's administrator
// rights. Such DLLs are therefore not imported but loaded here, from the system directory alone.
#pragma once

#include <windows.h>

namespace dimwell::win32 {

// The DLL `name` (e.g. L"dxva2.dll") of the system directory; nullptr with the thread's last
// error set when it cannot be loaded. The module stays loaded until the process ends.
HMODULE LoadSystemLibrary(const wchar_t* name);

// The export `name` of `module` as a `Function`; nullptr with the last error set when missing.
template <typename Function>
Function* LibraryFunction(HMODULE module, const char* name) {
  // FARPROC stands for any function; the detour through void(*)() tells the compiler that the
  // caller vouches for the real signature.
  return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace dimwell::win32
