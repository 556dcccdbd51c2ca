// The Windows platform: every seam implemented with the Win32 API, one of each, bundled for the
// program.
//
//   Win32EventLoop         the GUI thread's message loop; timers and posted tasks as messages
//   Win32Registry          HKEY_CURRENT_USER, in the 64-bit view on 64-bit systems
//   Win32SystemInfo        language name, version resources, architecture, time, error texts
//   Win32Locale            the user's locale rules (LCMapStringEx, CompareStringEx)
//   Win32Crypto            SHA-1 through CNG
//   Win32Shell             the shell's open action; the private icon font from RCDATA
//   Win32Wmi               the service manager and WMI scripting over COM
//   Win32MonitorConfig     DDC/CI through dxva2 and the display enumeration
//   Win32NotificationArea  the notification-area icon, the pointer and the popup menu
//   Win32MouseHook         the low-level mouse hook
//   Win32TextRasteriser    text measuring and drawing with GDI
//   Win32ColorDialog       ChooseColor
//   Win32ScreenChanges     the system's messages that the screens may have changed, to a hidden
//                          window
//   Win32Workers           device calls on threads of their own (one thread for all in the demo,
//                          whose simulated devices take one call at a time)
#pragma once

#include <windows.h>

#include "platform/platform.h"
#include "platform/win32/win32_color_dialog.h"
#include "platform/win32/win32_crypto.h"
#include "platform/win32/win32_event_loop.h"
#include "platform/win32/win32_locale.h"
#include "platform/win32/win32_monitor_config.h"
#include "platform/win32/win32_mouse_hook.h"
#include "platform/win32/win32_registry.h"
#include "platform/win32/win32_screen_changes.h"
#include "platform/win32/win32_shell.h"
#include "platform/win32/win32_system.h"
#include "platform/win32/win32_text.h"
#include "platform/win32/win32_tray.h"
#include "platform/win32/win32_wmi.h"
#include "platform/win32/win32_workers.h"

namespace dimwell::win32 {

class Win32Platform {
 public:
  // `workerThreads`: kOneForAll where the devices are not safe to call from two threads at once.
  explicit Win32Platform(
      Win32Workers::Threads workerThreads = Win32Workers::Threads::kOnePerWorker);
  Win32Platform(const Win32Platform&) = delete;
  Win32Platform& operator=(const Win32Platform&) = delete;

  Win32EventLoop loop;
  Win32SystemInfo system;  // before the registry, which asks it for the architecture
  Win32Registry registry{system};
  Win32Locale locale;
  Win32Crypto crypto;
  Win32Shell shell;
  Win32Wmi wmi;
  Win32MonitorConfig monitors;
  Win32NotificationArea tray;
  Win32MouseHook mouseHook;
  Win32TextRasteriser text;
  Win32ColorDialog colorDialog;
  Win32ScreenChanges screenChanges;
  Win32Workers workers;

  const platform::Platform& Seams() const { return seams_; }

  // The settings window, once it exists: the tray's popup menu and the colour dialog belong to it.
  void SetMainWindow(HWND window);

 private:
  platform::Platform seams_;
};

}  // namespace dimwell::win32
