// Monitor configuration seam: DDC/CI through the Monitor Configuration API, plus the display
// enumeration that identifies a monitor.
//
// Contract:
//  - Calls return a success flag; after a failure LastError() gives the system's error code, whose
//    text SystemInfo::ErrorMessage gives.
//  - DesktopMonitors() lists the display monitors of the desktop in enumeration order; callers
//    re-read it before every step because the list may change while they work.
//  - Physical monitor handles stay valid until the process ends (a stale one makes calls fail).
//  - DDC/CI calls block for the transaction and may let queued messages of the thread run.
//  - A display device tells whether it is active (part of the desktop) and whether it is a
//    mirroring driver's pseudo-device, which shows another output's picture and is no monitor.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dimwell::platform {

// A display monitor of the desktop, as the system identifies it.
using MonitorHandle = uintptr_t;
// A physical monitor; 32 bits, as the program stores it in a device record.
using PhysicalMonitorHandle = uint32_t;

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
  // How many physical monitors show the desktop monitor's picture.
  virtual bool CountPhysicalMonitors(MonitorHandle monitor, uint32_t& count) = 0;
  // The desktop monitor's physical monitors; `count` is the number CountPhysicalMonitors gave.
  virtual bool ListPhysicalMonitors(MonitorHandle monitor, uint32_t count,
                                    std::vector<PhysicalMonitor>& monitors) = 0;
  // The monitor's brightness control (VCP code 0x10): its minimum, current value and maximum.
  virtual bool ReadBrightness(PhysicalMonitorHandle monitor, uint32_t& minimum, uint32_t& current,
                              uint32_t& maximum) = 0;
  virtual bool WriteBrightness(PhysicalMonitorHandle monitor, uint32_t brightness) = 0;
  // Length in bytes of the monitor's capabilities string, including the terminating zero.
  virtual bool CapabilitiesLength(PhysicalMonitorHandle monitor, uint32_t& length) = 0;
  // Asks the monitor for its capabilities string and fills `buffer` (of the given length) with the
  // zero-terminated single-byte string.
  virtual bool ReadCapabilities(PhysicalMonitorHandle monitor, std::string& buffer,
                                uint32_t length) = 0;
  // The device name of the desktop monitor's display adapter output, e.g. "\\.\DISPLAY1".
  virtual bool OutputDeviceName(MonitorHandle monitor, std::string& deviceName) = 0;
  // Device `index` of the devices attached to an adapter output, with its interface name as the
  // device id; false past the last one.
  virtual bool OutputDisplayDevice(std::string_view outputName, uint32_t index,
                                   DisplayDevice& device) = 0;
  virtual uint32_t LastError() = 0;
};

}  // namespace dimwell::platform
