#include "platform/win32/program_entry.h"

#include <windows.h>

#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "app/program.h"
#include "platform/win32/system_function.h"
#include "platform/win32/views/settings_window.h"
#include "platform/win32/wide_text.h"
#include "windows/settings_registry_store.h"

namespace dimwell::win32 {
namespace {

// The program runs elevated: a DLL planted in a directory it happens to search would run with
// administrator rights. DLLs are loaded from System32 only where the system offers that
// (Windows 8, and Vista or 7 with update KB2533623); elsewhere the current directory at least
// leaves the search order.
void RestrictDllSearch() {
  const auto setDefaultDllDirectories = SystemFunction<decltype(SetDefaultDllDirectories)>(
      L"kernel32.dll", "SetDefaultDllDirectories");
  if (setDefaultDllDirectories != nullptr &&
      setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32)) {
    return;
  }
  SetDllDirectoryW(L"");
}

// The program reads and writes no file, so no relative path may ever resolve to the directory it
// was started from (for an elevated program, possibly a user's download folder). The system
// directory is one the user cannot write to. A new instance started on restart inherits it.
void LeaveStartDirectory() {
  wchar_t system[MAX_PATH + 1] = {};
  const UINT length = GetSystemDirectoryW(system, static_cast<UINT>(std::size(system)));
  if (length > 0 && length < std::size(system)) SetCurrentDirectoryW(system);
}

// Debuggers show each string as it comes, and some cut long ones short (Wine's trace at a few
// hundred characters): an entry goes out line by line, so that the dump of the device table
// arrives whole.
void MirrorToDebugger(const std::string& entry) {
  std::string_view rest = entry;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    const std::wstring text = Widen(line) + L'\n';
    OutputDebugStringW(text.c_str());
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
}

}  // namespace

int RunEntry(const std::function<int()>& program) {
  RestrictDllSearch();
  LeaveStartDirectory();
  try {
    return program();
  } catch (const std::exception& error) {
    const std::string text = std::string("Dimwell ended on an error: ") + error.what() + "\n";
    OutputDebugStringW(Widen(text).c_str());
    return kFailureExitCode;
  }
}

int RunWindowsProgram(Win32Platform& platform, const platform::Platform& seams,
                      ScreenDetector& detector) {
  // The window outlives the controller, whose controls its views follow.
  std::unique_ptr<views::SettingsWindow> settingsWindow;
  RegistrySettingsStore settingsStore(platform.registry, platform.system);
  return RunProgram(seams, detector, settingsStore, [&](AppController& controller) {
    controller.ServiceLogger().AddListener(MirrorToDebugger);
    settingsWindow = std::make_unique<views::SettingsWindow>(controller, platform);
  });
}

}  // namespace dimwell::win32
