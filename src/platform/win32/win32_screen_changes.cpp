#include "platform/win32/win32_screen_changes.h"

// After windows.h, which they need.
#include <dbt.h>
#include <wtsapi32.h>

#include <cstddef>
#include <string_view>

#include "platform/win32/callback_guard.h"
#include "platform/win32/system_library.h"

namespace dimwell::win32 {

namespace {

constexpr wchar_t kWindowClassName[] = L"DimwellScreenChanges";
constexpr std::string_view kNoticeWhere = "Screen change notice";
// The window's own message that runs a notice.
constexpr UINT kRunNotice = WM_APP;

// GUID_DEVINTERFACE_MONITOR of the Windows Driver Kit's ntddvdeo.h, which the mingw-w64 headers do
// not declare: the device interface class of monitors.
constexpr GUID kMonitorInterfaceClass = {
    0xE6F07B5F, 0xEE97, 0x4A90, {0xB0, 0x76, 0x33, 0xF5, 0x7B, 0xF4, 0xEA, 0xA7}};

// The size the system checks in dbcc_size.
static_assert(sizeof(DEV_BROADCAST_DEVICEINTERFACE_W) == 32);

struct WtsApi {
  decltype(::WTSRegisterSessionNotification)* registerSessionNotification = nullptr;
  decltype(::WTSUnRegisterSessionNotification)* unregisterSessionNotification = nullptr;
};

// wtsapi32's functions, looked up once (the module stays loaded until the process ends); both null
// where the DLL cannot be loaded or lacks one of them.
const WtsApi& Wts() {
  static const WtsApi api = [] {
    const HMODULE module = LoadSystemLibrary(L"wtsapi32.dll");
    if (module == nullptr) return WtsApi{};
    const WtsApi found{LibraryFunction<decltype(::WTSRegisterSessionNotification)>(
                           module, "WTSRegisterSessionNotification"),
                       LibraryFunction<decltype(::WTSUnRegisterSessionNotification)>(
                           module, "WTSUnRegisterSessionNotification")};
    if (found.registerSessionNotification == nullptr ||
        found.unregisterSessionNotification == nullptr) {
      return WtsApi{};
    }
    return found;
  }();
  return api;
}

UniqueDeviceNotification RegisterMonitorDevices(HWND window) {
  DEV_BROADCAST_DEVICEINTERFACE_W filter{};
  filter.dbcc_size = sizeof(filter);
  filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  filter.dbcc_classguid = kMonitorInterfaceClass;
  return UniqueDeviceNotification(
      RegisterDeviceNotificationW(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE));
}

UniqueSessionNotification RegisterSession(HWND window) {
  const WtsApi& wts = Wts();
  if (wts.registerSessionNotification == nullptr ||
      !wts.registerSessionNotification(window, NOTIFY_FOR_THIS_SESSION)) {
    return {};
  }
  return UniqueSessionNotification(window);
}

// Whether WM_DEVICECHANGE's record is of a monitor's interface. Every top-level window also gets
// the broadcasts of volumes and ports, and DBT_DEVNODES_CHANGED comes without a record.
bool IsMonitorInterface(LPARAM record) {
  const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(record);
  if (header == nullptr || header->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE ||
      header->dbch_size <
          offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_classguid) + sizeof(GUID)) {
    return false;
  }
  return reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(record)->dbcc_classguid ==
         kMonitorInterfaceClass;
}

// Should the thread's queue be full (10000 messages), the notice is lost; it is one of a burst,
// and a thread that far behind has not run the program for a long while.
void PostNotice(HWND window) {
  PostMessageW(window, kRunNotice, 0, 0);
}

}  // namespace

void SessionNotificationTraits::Close(HWND window) {
  // A registration exists only where both functions were found.
  Wts().unregisterSessionNotification(window);
}

Win32ScreenChanges::Win32ScreenChanges() {
  OnMessage(kRunNotice, kNoticeWhere, [this](const WindowMessage&) {
    RunNotice();
    return kHandled;
  });
  OnMessage(WM_DISPLAYCHANGE, kNoticeWhere, [](const WindowMessage& message) {
    PostNotice(message.window);
    return kHandled;
  });
  // Both answer TRUE whatever the event: it grants the requests among them (DBT_DEVICEQUERYREMOVE,
  // PBT_APMQUERYSUSPEND before Vista), which a window that only listens must never deny.
  OnMessage(WM_DEVICECHANGE, kNoticeWhere, [](const WindowMessage& message) {
    if ((message.wParam == DBT_DEVICEARRIVAL || message.wParam == DBT_DEVICEREMOVECOMPLETE) &&
        IsMonitorInterface(message.lParam)) {
      PostNotice(message.window);
    }
    return LRESULT{TRUE};
  });
  OnMessage(WM_POWERBROADCAST, kNoticeWhere, [](const WindowMessage& message) {
    // The system sends PBT_APMRESUMEAUTOMATIC on every resume, and PBT_APMRESUMESUSPEND besides
    // when a user is there: one notice per resume takes the first alone.
    if (message.wParam == PBT_APMRESUMEAUTOMATIC) PostNotice(message.window);
    return LRESULT{TRUE};
  });
  OnMessage(WM_WTSSESSION_CHANGE, kNoticeWhere, [](const WindowMessage& message) {
    if (message.wParam == WTS_SESSION_UNLOCK) PostNotice(message.window);
    return kHandled;
  });
  // Top-level rather than message-only, since only top-level windows get the broadcasts; never
  // shown, and kept out of the taskbar and of Alt+Tab all the same.
  window_ = CreateBound({.name = kWindowClassName}, WS_EX_TOOLWINDOW, WS_POPUP, nullptr);
  monitorDevices_ = RegisterMonitorDevices(window_.Get());
  session_ = RegisterSession(window_.Get());
}

void Win32ScreenChanges::RunNotice() {
  if (!notice_) return;
  // A copy, since the notice may replace itself through SetOnNotice while it runs.
  const std::function<void()> notice = notice_;
  GuardCallback(kNoticeWhere, notice);
}

}  // namespace dimwell::win32
