// screen_change_broadcast.exe: sends the messages by which the system tells its programs that the
// screens may have changed, for end-to-end tests that change the screens of a machine under Wine,
// whose own system sends none of them then.
//
//   screen_change_broadcast.exe display          WM_DISPLAYCHANGE to every top-level window
//   screen_change_broadcast.exe monitor-arrival  WM_DEVICECHANGE DBT_DEVICEARRIVAL of a monitor
//   screen_change_broadcast.exe monitor-removal  WM_DEVICECHANGE DBT_DEVICEREMOVECOMPLETE of one
//
// The system sends a monitor's device events only to the windows registered for them, which are
// those of dimwell.exe's notices here: the tool finds them by their class. It prints the number of
// windows that took the message and fails when none did.
#include <windows.h>
// After windows.h, which it needs.
#include <dbt.h>

#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

constexpr wchar_t kNoticeWindowClass[] = L"DimwellScreenChanges";
// GUID_DEVINTERFACE_MONITOR of ntddvdeo.h, as documented.
constexpr GUID kMonitorInterfaceClass = {
    0xE6F07B5F, 0xEE97, 0x4A90, {0xB0, 0x76, 0x33, 0xF5, 0x7B, 0xF4, 0xEA, 0xA7}};
// How long each window may take to answer, as the system waits for a window that hangs.
constexpr UINT kAnswerTimeoutMs = 5000;
// The system's monitor interface names; the receiver reads only the class.
constexpr wchar_t kMonitorInterfaceName[] =
    L"\\\\?\\DISPLAY#DMW0001#1&2&3&UID0#{e6f07b5f-ee97-4a90-b076-33f57bf4eaa7}";

int BroadcastDisplayChange() {
  // The parameters tell the mode of the primary display, as the system's do.
  DEVMODEW mode{};
  mode.dmSize = sizeof(mode);
  if (!EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode)) {
    std::fprintf(stderr, "EnumDisplaySettingsW failed\n");
    return 1;
  }
  if (!SendMessageTimeoutW(HWND_BROADCAST, WM_DISPLAYCHANGE, mode.dmBitsPerPel,
                           MAKELPARAM(mode.dmPelsWidth, mode.dmPelsHeight), SMTO_ABORTIFHUNG,
                           kAnswerTimeoutMs, nullptr)) {
    std::fprintf(stderr, "SendMessageTimeoutW failed: %lu\n", GetLastError());
    return 1;
  }
  std::printf("broadcast\n");
  return 0;
}

int SendMonitorEvent(WPARAM event) {
  // The record ends in the interface's name, of a length of its own.
  constexpr size_t kNameOffset = offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name);
  alignas(DEV_BROADCAST_DEVICEINTERFACE_W) unsigned char
      buffer[kNameOffset + sizeof(kMonitorInterfaceName)] = {};
  auto* record = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(buffer);
  record->dbcc_size = sizeof(buffer);
  record->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  record->dbcc_classguid = kMonitorInterfaceClass;
  std::memcpy(buffer + kNameOffset, kMonitorInterfaceName, sizeof(kMonitorInterfaceName));
  unsigned reached = 0;
  for (HWND window = FindWindowExW(nullptr, nullptr, kNoticeWindowClass, nullptr);
       window != nullptr; window = FindWindowExW(nullptr, window, kNoticeWindowClass, nullptr)) {
    if (SendMessageTimeoutW(window, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(record),
                            SMTO_ABORTIFHUNG, kAnswerTimeoutMs, nullptr)) {
      ++reached;
    }
  }
  std::printf("%u\n", reached);
  return reached > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "display") == 0) return BroadcastDisplayChange();
  if (argc == 2 && std::strcmp(argv[1], "monitor-arrival") == 0) {
    return SendMonitorEvent(DBT_DEVICEARRIVAL);
  }
  if (argc == 2 && std::strcmp(argv[1], "monitor-removal") == 0) {
    return SendMonitorEvent(DBT_DEVICEREMOVECOMPLETE);
  }
  std::fprintf(stderr, "usage: %s display|monitor-arrival|monitor-removal\n", argv[0]);
  return 2;
}
