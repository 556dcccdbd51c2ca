#include "platform/win32/win32_shell.h"

#include <windows.h>

#include <objbase.h>
#include <shellapi.h>

#include "platform/win32/wide_text.h"

namespace dimwell::win32 {
namespace {

// ShellExecute may hand the request to shell extensions, which need COM on the calling thread.
// The apartment is entered for the call only, so that it does not outlast it; a thread that has
// COM in another mode already keeps it.
class ComForShellCall {
 public:
  ComForShellCall() {
    const HRESULT result =
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    initialised_ = SUCCEEDED(result);
  }
  ~ComForShellCall() {
    if (initialised_) CoUninitialize();
  }
  ComForShellCall(const ComForShellCall&) = delete;
  ComForShellCall& operator=(const ComForShellCall&) = delete;

 private:
  bool initialised_ = false;
};

// ShellExecute answers a value above 32 on success, an error code up to 32 otherwise.
constexpr INT_PTR kShellExecuteErrorLimit = 32;

}  // namespace

bool Win32Shell::OpenFile(std::string_view path) {
  // The path is the file to open, not a command line, so it is passed unquoted; no parameters and
  // no working directory.
  const ComForShellCall com;
  const HINSTANCE result =
      ShellExecuteW(nullptr, L"open", Widen(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(result) > kShellExecuteErrorLimit;
}

platform::FontHandle Win32Shell::AddPrivateFont(int resourceId) {
  const HMODULE module = GetModuleHandleW(nullptr);
  const HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(resourceId), RT_RCDATA);
  if (resource == nullptr) return 0;
  // A loaded resource is part of the mapped executable: it needs no release of its own.
  const HGLOBAL loaded = LoadResource(module, resource);
  if (loaded == nullptr) return 0;
  void* data = LockResource(loaded);
  const DWORD size = SizeofResource(module, resource);
  if (data == nullptr || size == 0) return 0;
  DWORD fontsAdded = 0;  // the number is of no use, but the call requires somewhere to put it
  const HANDLE font = AddFontMemResourceEx(data, size, nullptr, &fontsAdded);
  return reinterpret_cast<platform::FontHandle>(font);
}

void Win32Shell::RemovePrivateFont(platform::FontHandle handle) {
  RemoveFontMemResourceEx(reinterpret_cast<HANDLE>(handle));
}

}  // namespace dimwell::win32
