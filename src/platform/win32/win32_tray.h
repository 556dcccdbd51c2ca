// The notification-area seam on Windows: the program's single icon through Shell_NotifyIconW.
//
// The icon belongs to a hidden top-level window of its own, which receives the icon's mouse
// notifications (old notification style: the message in lParam) and the shell's "TaskbarCreated"
// broadcast, which only top-level windows get. The window lives on the thread that creates this
// object, and its messages arrive when that thread takes messages. An exception of the listener
// meets GuardCallback, the native layer's last-resort guard.
//
// The popup menu is owned by the main window (SetMainWindow), which must be in the foreground
// while the menu is open so that the menu closes when the user clicks elsewhere; without a main
// window the hidden window stands in. The main window's DPI also sizes SmallIconSizeForWindowDpi.
//
// Calls that need a newer Windows than Vista are looked up at run time: without
// Shell_NotifyIconGetRect (before Windows 7) the icon cannot be located, without
// GetDpiForWindow and GetSystemMetricsForDpi (before Windows 10) the sizes are the system's.
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <optional>
#include <vector>

#include "platform/argb_image.h"
#include "platform/notification_area.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/window_base.h"

namespace dimwell::win32 {

class Win32NotificationArea final : public platform::NotificationArea, private WindowBase {
 public:
  // Creates the hidden window; throws std::system_error when that fails.
  Win32NotificationArea();
  // Takes the icon out of the notification area if it is still there.
  ~Win32NotificationArea() override;
  Win32NotificationArea(const Win32NotificationArea&) = delete;
  Win32NotificationArea& operator=(const Win32NotificationArea&) = delete;

  void SetMainWindow(HWND window) { mainWindow_ = window; }

  void SetListener(platform::NotificationAreaListener* listener) override { listener_ = listener; }
  bool AddIcon(const ArgbImage& image) override;
  bool ModifyIcon(const ArgbImage& image) override;
  bool DeleteIcon() override;
  std::optional<platform::ScreenRect> IconRect() override;
  platform::ScreenPoint CursorPos() override;
  platform::IconSize SmallIconSize() override;
  platform::IconSize SmallIconSizeForWindowDpi() override;
  std::optional<size_t> ShowPopupMenu(const std::vector<platform::MenuEntry>& entries,
                                      platform::ScreenPoint at) override;

 private:
  using ShellNotifyIconGetRectFunction = HRESULT WINAPI(const NOTIFYICONIDENTIFIER*, RECT*);
  using GetDpiForWindowFunction = UINT WINAPI(HWND);
  using GetSystemMetricsForDpiFunction = int WINAPI(int, UINT);

  void OnIconNotification(UINT mouseMessage);
  void ReportMouseUp(platform::MouseButton button);
  // NIM_ADD or NIM_MODIFY with the picture; the icon handed over is kept until the next one.
  bool SetPicture(DWORD message, const ArgbImage& image);
  NOTIFYICONDATAW IconData() const;
  HWND MenuOwner() const;

  platform::NotificationAreaListener* listener_ = nullptr;
  HWND mainWindow_ = nullptr;
  bool iconAdded_ = false;
  UINT taskbarCreatedMessage_;
  UniqueWindow window_;
  UniqueIcon icon_;
  ShellNotifyIconGetRectFunction* shellNotifyIconGetRect_;
  GetDpiForWindowFunction* getDpiForWindow_;
  GetSystemMetricsForDpiFunction* getSystemMetricsForDpi_;
};

}  // namespace dimwell::win32
