// dimwell.exe: the program on the machine's own displays and monitors.
#include <windows.h>

#include <memory>

#include "app/program.h"
#include "platform/win32/program_entry.h"
#include "platform/win32/views/settings_window.h"
#include "platform/win32/win32_platform.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  return dimwell::win32::RunEntry([] {
    dimwell::win32::Win32Platform platform;
    // The window outlives the controller, whose controls its views follow.
    std::unique_ptr<dimwell::win32::views::SettingsWindow> settingsWindow;
    return dimwell::RunProgram(platform.Seams(), [&](dimwell::TController& controller) {
      settingsWindow =
          std::make_unique<dimwell::win32::views::SettingsWindow>(controller, platform);
    });
  });
}
