// screen_notices_check.exe: the Windows platform's notices that the screens may have changed
// (Win32ScreenChanges), fed the messages the system sends: WM_DISPLAYCHANGE broadcast to every
// top-level window, WM_DEVICECHANGE with the records of device interfaces and volumes, the resume
// and suspend of WM_POWERBROADCAST, the unlock and lock of WM_WTSSESSION_CHANGE. After each it
// takes the thread's messages, as the program's loop does, and counts the notices.
//
// It prints a PASS or FAIL line per check, as the end-to-end scripts do, and exits non-zero when
// any failed.
//
//   screen_notices_check.exe --listen SECONDS
//
// instead takes the messages of other programs (screen_change_broadcast.exe) for SECONDS, as the
// system's come from other processes: it prints "listening" once its window is there, then
// "notice" for each notice.
#include <windows.h>
// After windows.h, which it needs.
#include <dbt.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/win32_screen_changes.h"

namespace {

using dimwell::win32::Win32ScreenChanges;

constexpr wchar_t kWindowClassName[] = L"DimwellScreenChanges";
// GUID_DEVINTERFACE_MONITOR of ntddvdeo.h and GUID_DEVINTERFACE_USB_DEVICE of usbiodef.h, as
// documented.
constexpr GUID kMonitorInterfaceClass = {
    0xE6F07B5F, 0xEE97, 0x4A90, {0xB0, 0x76, 0x33, 0xF5, 0x7B, 0xF4, 0xEA, 0xA7}};
constexpr GUID kUsbDeviceInterfaceClass = {
    0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};
// How long a broadcast waits for each window of the other programs in the Wine session.
constexpr UINT kBroadcastTimeoutMs = 5000;

int passed = 0;
int failed = 0;

void Check(const std::string& description, bool ok) {
  ++(ok ? passed : failed);
  std::printf("%s: %s\n", ok ? "PASS" : "FAIL", description.c_str());
  std::fflush(stdout);
}

BOOL CALLBACK FindNoticeWindow(HWND window, LPARAM found) {
  wchar_t name[64] = {};
  if (GetClassNameW(window, name, static_cast<int>(std::size(name))) > 0 &&
      std::wstring_view(name) == kWindowClassName) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

// The notices' window among the top-level windows of this thread; null when there is none.
HWND NoticeWindow() {
  HWND found = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindNoticeWindow, reinterpret_cast<LPARAM>(&found));
  return found;
}

// Dispatches every message waiting, as the program's loop does between its waits.
void TakeMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
    DispatchMessageW(&message);
}

LRESULT BroadcastDisplayChange() {
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(HWND_BROADCAST, WM_DISPLAYCHANGE, 32, MAKELPARAM(1280, 800), SMTO_ABORTIFHUNG,
                      kBroadcastTimeoutMs, &answer);
  return static_cast<LRESULT>(answer);
}

LRESULT SendDeviceInterface(HWND window, WPARAM event, const GUID& interfaceClass) {
  DEV_BROADCAST_DEVICEINTERFACE_W record{};
  record.dbcc_size = sizeof(record);
  record.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  record.dbcc_classguid = interfaceClass;
  return SendMessageW(window, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(&record));
}

LRESULT SendVolumeArrival(HWND window) {
  // A record shorter than a device interface's: read as one, it would end before its class.
  DEV_BROADCAST_VOLUME record{};
  record.dbcv_size = sizeof(record);
  record.dbcv_devicetype = DBT_DEVTYP_VOLUME;
  record.dbcv_unitmask = 1 << ('E' - 'A');
  return SendMessageW(window, WM_DEVICECHANGE, DBT_DEVICEARRIVAL,
                      reinterpret_cast<LPARAM>(&record));
}

struct Case {
  const char* what;
  std::function<LRESULT(HWND)> send;
  int notices;
  // Where the message's answer matters to its sender: TRUE grants the requests among the events.
  std::optional<LRESULT> answer;
};

void CheckMessages(Win32ScreenChanges& changes, HWND window) {
  int notices = 0;
  changes.SetOnNotice([&notices] { ++notices; });
  const std::vector<Case> cases{
      {"WM_DISPLAYCHANGE broadcast to every top-level window",
       [](HWND) { return BroadcastDisplayChange(); }, 1, std::nullopt},
      {"WM_DEVICECHANGE DBT_DEVICEARRIVAL of a monitor interface",
       [](HWND w) { return SendDeviceInterface(w, DBT_DEVICEARRIVAL, kMonitorInterfaceClass); }, 1,
       TRUE},
      {"WM_DEVICECHANGE DBT_DEVICEREMOVECOMPLETE of a monitor interface",
       [](HWND w) {
         return SendDeviceInterface(w, DBT_DEVICEREMOVECOMPLETE, kMonitorInterfaceClass);
       },
       1, TRUE},
      {"WM_DEVICECHANGE DBT_DEVICEQUERYREMOVE of a monitor interface",
       [](HWND w) { return SendDeviceInterface(w, DBT_DEVICEQUERYREMOVE, kMonitorInterfaceClass); },
       0, TRUE},
      {"WM_DEVICECHANGE DBT_DEVICEARRIVAL of a USB device interface",
       [](HWND w) { return SendDeviceInterface(w, DBT_DEVICEARRIVAL, kUsbDeviceInterfaceClass); },
       0, TRUE},
      {"WM_DEVICECHANGE DBT_DEVICEARRIVAL of a volume", SendVolumeArrival, 0, TRUE},
      {"WM_DEVICECHANGE DBT_DEVNODES_CHANGED without a record",
       [](HWND w) { return SendMessageW(w, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0); }, 0, TRUE},
      {"WM_POWERBROADCAST PBT_APMRESUMEAUTOMATIC",
       [](HWND w) { return SendMessageW(w, WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0); }, 1,
       TRUE},
      {"WM_POWERBROADCAST PBT_APMSUSPEND",
       [](HWND w) { return SendMessageW(w, WM_POWERBROADCAST, PBT_APMSUSPEND, 0); }, 0, TRUE},
      {"WM_WTSSESSION_CHANGE WTS_SESSION_UNLOCK",
       [](HWND w) { return SendMessageW(w, WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 1); }, 1,
       std::nullopt},
      {"WM_WTSSESSION_CHANGE WTS_SESSION_LOCK",
       [](HWND w) { return SendMessageW(w, WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 1); }, 0,
       std::nullopt},
      {"a burst of a display change and two monitor arrivals, passed on whole",
       [](HWND w) {
         BroadcastDisplayChange();
         SendDeviceInterface(w, DBT_DEVICEARRIVAL, kMonitorInterfaceClass);
         return SendDeviceInterface(w, DBT_DEVICEARRIVAL, kMonitorInterfaceClass);
       },
       3, std::nullopt},
  };
  for (const Case& one : cases) {
    notices = 0;
    const LRESULT answer = one.send(window);
    const int beforeTaken = notices;
    TakeMessages();
    std::string description = std::string(one.what) + ": " + std::to_string(notices) + " of " +
                              std::to_string(one.notices) + " notices";
    // The notice runs from the loop's dispatch, never inside the sender's call.
    bool ok = notices == one.notices && beforeTaken == 0;
    if (beforeTaken != 0) description += ", run inside the sender's call";
    if (one.answer && answer != *one.answer) {
      description += ", answer " + std::to_string(answer);
      ok = false;
    }
    Check(description, ok);
  }
}

void CheckReplacedNotice(Win32ScreenChanges& changes, HWND window) {
  int first = 0;
  changes.SetOnNotice([&first] { ++first; });
  SendMessageW(window, WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
  // Replaced while the notice waits in the queue: the one in place when it runs takes it.
  int second = 0;
  changes.SetOnNotice([&second] { ++second; });
  TakeMessages();
  Check("a notice queued before SetOnNotice runs the new function (old " + std::to_string(first) +
            ", new " + std::to_string(second) + ")",
        first == 0 && second == 1);

  changes.SetOnNotice({});
  BroadcastDisplayChange();
  SendDeviceInterface(window, DBT_DEVICEARRIVAL, kMonitorInterfaceClass);
  TakeMessages();
  Check("SetOnNotice({}) stops the notices (" + std::to_string(second) + " after it)", second == 1);
}

void CheckThrowingNotice(Win32ScreenChanges& changes, HWND window) {
  int thrown = 0;
  changes.SetOnNotice([&thrown] {
    ++thrown;
    throw std::runtime_error("a notice that fails");
  });
  SendMessageW(window, WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 1);
  SendMessageW(window, WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 1);
  TakeMessages();
  Check("an error of a notice stays inside its guard, and the next notice still runs (" +
            std::to_string(thrown) + " of 2)",
        thrown == 2);
}

// The last capture of a notice destroyed, to tell whether the running notice's own captures went.
const void* lastDestroyedCapture = nullptr;

struct Capture {
  Capture() = default;
  Capture(const Capture&) = default;
  Capture& operator=(const Capture&) = default;
  ~Capture() { lastDestroyedCapture = this; }
};

// A notice that replaces itself while it runs must not destroy the function that is running.
void CheckSelfReplacingNotice(Win32ScreenChanges& changes, HWND window) {
  int runs = 0;
  bool ownCaptureDestroyed = false;
  changes.SetOnNotice([&changes, &runs, &ownCaptureDestroyed, capture = Capture()] {
    ++runs;
    changes.SetOnNotice({});
    ownCaptureDestroyed = lastDestroyedCapture == &capture;
  });
  SendMessageW(window, WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
  SendMessageW(window, WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
  TakeMessages();
  Check("a notice that stops the notices while it runs keeps its own captures, and is the last (" +
            std::to_string(runs) + " of 1)",
        runs == 1 && !ownCaptureDestroyed);
}

int Listen(DWORD seconds) {
  Win32ScreenChanges changes;
  changes.SetOnNotice([] {
    std::printf("notice\n");
    std::fflush(stdout);
  });
  std::printf("listening\n");
  std::fflush(stdout);
  const ULONGLONG end = GetTickCount64() + seconds * 1000ULL;
  for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
    // Messages sent by other processes are taken while the thread waits here.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
    TakeMessages();
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == "--listen") {
    return Listen(static_cast<DWORD>(std::atoi(argv[2])));
  }
  try {
    HWND window = nullptr;
    {
      Win32ScreenChanges changes;
      window = NoticeWindow();
      Check("the notices' window is a top-level window of the thread", window != nullptr);
      if (window == nullptr) return 1;
      Check("the notices' window is hidden", !IsWindowVisible(window));
      CheckMessages(changes, window);
      CheckReplacedNotice(changes, window);
      CheckThrowingNotice(changes, window);
      CheckSelfReplacingNotice(changes, window);
    }
    Check("the notices' window goes with the object", !IsWindow(window));
  } catch (const std::exception& error) {
    Check(std::string("no error escapes: ") + error.what(), false);
  }
  std::printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 && passed > 0 ? 0 : 1;
}
