// dimwell.exe: the program on the machine's own displays and monitors.
#include <windows.h>

#include "platform/win32/program_entry.h"
#include "platform/win32/win32_platform.h"
#include "windows/windows_detector.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  return dimwell::win32::RunEntry([] {
    // Built inside the lambda, so RunEntry has restricted the DLL search by then and turns a
    // std::exception from these constructors into exit code 1. Declared before the detector, the
    // platform outlives it.
    dimwell::win32::Win32Platform platform;
    dimwell::WindowsDetector detector(platform.wmi, platform.monitors, platform.crypto,
                                      platform.locale);
    return dimwell::win32::RunWindowsProgram(platform, platform.Seams(), detector);
  });
}
