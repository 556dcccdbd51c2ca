// Monitor configuration seam: DDC/CI through the Monitor Configuration API, plus the display
// enumeration that identifies a monitor.
//
// Contract:
//  - Calls return a success flag like the Win32 functions they stand for; after a failure
//    LastError() gives the error code (GetLastError), whose text SystemInfo::ErrorMessage gives.
//  - DesktopMonitors() lists the display monitors of the desktop in enumeration order; callers
//    re-read it before every step because the list may change while they work.
//  - Physical monitor handles stay valid until the process ends (a stale one makes calls fail).
//  - DDC/CI calls block for the transaction and may let queued messages of the thread run.
//  - The two display-enumeration calls keep the W names of the functions they stand for:
//    <windows.h> defines GetMonitorInfo and EnumDisplayDevices as macros.
//  - A display device tells whether it is active (part of the desktop) and whether it is a
//    mirroring driver's pseudo-device, which shows another output's picture and is no monitor.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dimwell::platform {

using MonitorHandle = uintptr_t;         // HMONITOR
using PhysicalMonitorHandle = uint32_t;  // HANDLE of a physical monitor, 32 bits as stored

inline constexpr uint32_t kEddGetDeviceInterfaceName = 0x1;

struct PhysicalMonitor {
  PhysicalMonitorHandle handle = 0;
  std::string description;
};

struct DisplayDevice {
  std::string deviceId;  // e.g. \\?\DISPLAY#ABC1234#5&1a2b3c4d&0&UID4352#{...}
  bool active = false;
  bool mirroring = false;
};

class MonitorConfig {
 public:
  virtual ~MonitorConfig() = default;

  virtual std::vector<MonitorHandle> DesktopMonitors() = 0;
  virtual bool GetNumberOfPhysicalMonitorsFromHMONITOR(MonitorHandle monitor, uint32_t& count) = 0;
  virtual bool GetPhysicalMonitorsFromHMONITOR(MonitorHandle monitor, uint32_t count,
                                               std::vector<PhysicalMonitor>& monitors) = 0;
  virtual bool GetMonitorBrightness(PhysicalMonitorHandle monitor, uint32_t& minimum,
                                    uint32_t& current, uint32_t& maximum) = 0;
  virtual bool SetMonitorBrightness(PhysicalMonitorHandle monitor, uint32_t brightness) = 0;
  // Length in bytes including the terminating zero.
  virtual bool GetCapabilitiesStringLength(PhysicalMonitorHandle monitor, uint32_t& length) = 0;
  // Fills `buffer` (of the given length) with the zero-terminated single-byte string.
  virtual bool CapabilitiesRequestAndCapabilitiesReply(PhysicalMonitorHandle monitor,
                                                       std::string& buffer, uint32_t length) = 0;
  // The device name of the monitor's display adapter output (MONITORINFOEXW::szDevice).
  virtual bool GetMonitorInfoW(MonitorHandle monitor, std::string& deviceName) = 0;
  virtual bool EnumDisplayDevicesW(std::string_view deviceName, uint32_t index, uint32_t flags,
                                   DisplayDevice& device) = 0;
  virtual uint32_t LastError() = 0;
};

}  // namespace dimwell::platform
