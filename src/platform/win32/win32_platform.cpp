/*
 * Gathers the platform's members into one bundle and passes the main window to those that need it.
 */
#include "platform/win32/win32_platform.h"

namespace dimwell::win32 {

// seams_ is declared last, so the members it takes are constructed before it.
Win32Platform::Win32Platform(Win32Workers::Threads workerThreads)
    : workers(workerThreads), seams_{loop,       system, locale,      crypto,  shell,         tray,
                                     &mouseHook, text,   colorDialog, workers, &screenChanges} {}

void Win32Platform::SetMainWindow(HWND window) {
  tray.SetMainWindow(window);
  colorDialog.SetOwner(window);
}

}  // namespace dimwell::win32
