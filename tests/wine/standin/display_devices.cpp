// Prints the display monitors Wine reports as "[monitor]" sections of a machine file: the
// adapter output and the monitor devices it lists with their interface names. The test builds its
// machine on them, so that the simulated platform identifies monitors as the program does here.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <iterator>
#include <string>
#include <vector>

#include "platform/win32/wide_text.h"

namespace {

// EDD_GET_DEVICE_INTERFACE_NAME: the device identifier as an interface path.
constexpr DWORD kInterfaceName = 1;

BOOL CALLBACK CollectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
  reinterpret_cast<std::vector<HMONITOR>*>(list)->push_back(monitor);
  return TRUE;
}

std::string Field(const WCHAR* text, size_t capacity) {
  return dimwell::win32::Narrow(std::wstring_view(text, wcsnlen(text, capacity)));
}

}  // namespace

int main() {
  std::vector<HMONITOR> monitors;
  if (!EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&monitors))) {
    std::fprintf(stderr, "EnumDisplayMonitors failed: %lu\n", GetLastError());
    return 1;
  }
  for (size_t m = 0; m < monitors.size(); ++m) {
    MONITORINFOEXW info{};
    info.cbSize = sizeof(info);
    if (!GetMonitorInfoW(monitors[m], &info)) {
      std::fprintf(stderr, "GetMonitorInfoW failed: %lu\n", GetLastError());
      return 1;
    }
    std::printf("[monitor]\nhandle %zu\nadapter-device %s\n", m + 1,
                Field(info.szDevice, std::size(info.szDevice)).c_str());
    DISPLAY_DEVICEW device{};
    device.cb = sizeof(device);
    for (DWORD i = 0; EnumDisplayDevicesW(info.szDevice, i, &device, kInterfaceName); ++i) {
      std::printf("display-device %lu %s\n", device.StateFlags,
                  Field(device.DeviceID, std::size(device.DeviceID)).c_str());
      device.cb = sizeof(device);
    }
  }
  return 0;
}
