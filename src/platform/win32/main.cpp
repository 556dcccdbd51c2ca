// dimwell.exe: the program on the machine's own displays and monitors.
#include <windows.h>

#include "platform/win32/program_entry.h"
#include "platform/win32/win32_platform.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  return dimwell::win32::RunEntry([] {
    dimwell::win32::Win32Platform platform;
    return dimwell::win32::RunWindowsProgram(platform, platform.Seams());
  });
}
