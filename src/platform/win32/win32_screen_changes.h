// The seam of the notices that the screens may have changed, on Windows.
//
// The system tells of such changes only with messages it sends or posts to top-level windows:
//   WM_DISPLAYCHANGE      broadcast when the display mode or the set of displays changes;
//   WM_DEVICECHANGE       DBT_DEVICEARRIVAL and DBT_DEVICEREMOVECOMPLETE of a monitor device,
//                         sent only to windows registered for the monitor interface class (a
//                         monitor switched off and on comes and goes as a device, often without
//                         any change of the display mode);
//   WM_POWERBROADCAST     PBT_APMRESUMEAUTOMATIC, sent on every resume from sleep, after which the
//                         monitors may answer again or not at all;
//   WM_WTSSESSION_CHANGE  WTS_SESSION_UNLOCK, posted to windows registered with wtsapi32: the
//                         monitors may have slept, or been plugged in or out, while the session
//                         was locked and another desktop had the screens.
// Message-only windows get no broadcasts, so the notices come to a hidden top-level window of
// their own, never shown, created on the thread that creates this object (the GUI thread).
//
// A message sent by another thread or process reaches the window whenever its thread waits in a
// message call, even inside a cross-thread SendMessage of the program's own (Shell_NotifyIconW
// waits for the shell): the window procedure therefore only posts itself a message, and the notice
// runs when the loop dispatches it, never in the middle of the program's code. A notice still
// queued when the window goes is dropped with the window's messages; the function in place when it
// is dispatched is the one that runs, so none reaches a function replaced meanwhile.
//
// wtsapi32 is no KnownDLL and is loaded from the system directory (system_library.h says why);
// where it cannot be, or a registration fails, that source is left out without an error, as the
// seam's contract asks: the others still come, and the program finds its screens at start-up.
#pragma once

#include <windows.h>

#include <functional>
#include <utility>

#include "platform/screen_changes.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/window_base.h"

namespace dimwell::win32 {

struct DeviceNotificationTraits {
  static HDEVNOTIFY Invalid() { return nullptr; }
  static void Close(HDEVNOTIFY notification) { UnregisterDeviceNotification(notification); }
};
using UniqueDeviceNotification = UniqueHandle<HDEVNOTIFY, DeviceNotificationTraits>;

// The window whose session notifications are registered; unregistered as it goes.
struct SessionNotificationTraits {
  static HWND Invalid() { return nullptr; }
  static void Close(HWND window);
};
using UniqueSessionNotification = UniqueHandle<HWND, SessionNotificationTraits>;

class Win32ScreenChanges final : public platform::ScreenChanges, private WindowBase {
 public:
  // Creates the hidden window and registers it for the notices; throws std::system_error when
  // the window cannot be made.
  Win32ScreenChanges();
  Win32ScreenChanges(const Win32ScreenChanges&) = delete;
  Win32ScreenChanges& operator=(const Win32ScreenChanges&) = delete;

  void SetOnNotice(std::function<void()> notice) override { notice_ = std::move(notice); }

 private:
  void RunNotice();

  std::function<void()> notice_;
  // The registrations below need the window: they go before it.
  UniqueWindow window_;
  UniqueDeviceNotification monitorDevices_;
  UniqueSessionNotification session_;
};

}  // namespace dimwell::win32
