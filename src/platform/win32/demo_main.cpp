// dimwell-demo.exe: the program on the demo's simulated machine (a laptop panel and two monitors),
// with everything else real: the tray icon, the settings window, the registry, the message loop.
// The simulated devices answer on the real clock, so the program meets them as it meets hardware.
#include <windows.h>

#include "platform/sim/sim_demo_machine.h"
#include "platform/sim/sim_monitor_config.h"
#include "platform/sim/sim_wmi.h"
#include "platform/win32/program_entry.h"
#include "platform/win32/win32_platform.h"
#include "windows/windows_detector.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  return dimwell::win32::RunEntry([] {
    // The simulated devices are not safe to call from two threads at once: one worker thread
    // takes every device call.
    dimwell::win32::Win32Platform platform(dimwell::win32::Win32Workers::Threads::kOneForAll);
    dimwell::sim::SimMachine machine = dimwell::sim::DemoMachine();
    dimwell::sim::SimWmi wmi(machine, platform.loop);
    dimwell::sim::SimMonitorConfig monitors(machine, platform.loop);
    dimwell::WindowsDetector detector(wmi, monitors, platform.crypto, platform.locale);
    return dimwell::win32::RunWindowsProgram(platform, platform.Seams(), detector);
  });
}
