#include "platform/win32/win32_platform.h"

namespace dimwell::win32 {

Win32Platform::Win32Platform()
    : seams_{loop, registry, system, locale,     crypto, shell,
             wmi,  monitors, tray,   &mouseHook, text,   colorDialog} {}

platform::Platform Win32Platform::SeamsWithDevices(platform::Wmi& otherWmi,
                                                   platform::MonitorConfig& otherMonitors) const {
  return {seams_.loop,   seams_.registry,  seams_.system, seams_.locale,
          seams_.crypto, seams_.shell,     otherWmi,      otherMonitors,
          seams_.tray,   seams_.mouseHook, seams_.text,   seams_.colorDialog};
}

void Win32Platform::SetMainWindow(HWND window) {
  tray.SetMainWindow(window);
  colorDialog.SetOwner(window);
}

}  // namespace dimwell::win32
