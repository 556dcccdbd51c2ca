// The monitor configuration seam on Windows: DDC/CI through dxva2's Monitor Configuration API and
// the display enumeration of user32.
//
// The program keeps a physical monitor handle as a 32-bit number, while a HANDLE is 64 bits wide
// on x64. The handles therefore stay in a table here and the program gets small non-zero ids for
// them; an id that was never handed out fails like a destroyed handle does. Physical monitor
// handles are never destroyed: the program may use them until the process ends.
//
// dxva2 is no KnownDLL, so it is not imported but loaded from the system directory at the first
// call (system_library.h says why); while it cannot be, every DDC/CI call fails with the loader's
// error.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "windows/monitor_config.h"

namespace dimwell::win32 {

class Win32MonitorConfig final : public platform::MonitorConfig {
 public:
  Win32MonitorConfig();
  ~Win32MonitorConfig() override;
  Win32MonitorConfig(const Win32MonitorConfig&) = delete;
  Win32MonitorConfig& operator=(const Win32MonitorConfig&) = delete;

  std::vector<platform::MonitorHandle> DesktopMonitors() override;
  bool CountPhysicalMonitors(platform::MonitorHandle monitor, uint32_t& count) override;
  bool ListPhysicalMonitors(platform::MonitorHandle monitor, uint32_t count,
                            std::vector<platform::PhysicalMonitor>& monitors) override;
  bool ReadBrightness(platform::PhysicalMonitorHandle monitor, uint32_t& minimum, uint32_t& current,
                      uint32_t& maximum) override;
  bool WriteBrightness(platform::PhysicalMonitorHandle monitor, uint32_t brightness) override;
  bool CapabilitiesLength(platform::PhysicalMonitorHandle monitor, uint32_t& length) override;
  bool ReadCapabilities(platform::PhysicalMonitorHandle monitor, std::string& buffer,
                        uint32_t length) override;
  bool OutputDeviceName(platform::MonitorHandle monitor, std::string& deviceName) override;
  bool OutputDisplayDevice(std::string_view deviceName, uint32_t index,
                           platform::DisplayDevice& device) override;
  uint32_t LastError() override { return lastError_; }

 private:
  struct Dxva2;

  // dxva2's functions; null, with LastError set, while they cannot be loaded.
  const Dxva2* Api();
  // The handle behind an id; false (with LastError set) for an id that was never handed out.
  bool Reach(platform::PhysicalMonitorHandle id, HANDLE& handle);
  // Takes the thread's last error right after a failed call, before anything can change it.
  bool Track(BOOL succeeded);

  // Id n stands for physicalMonitors_[n - 1].
  std::vector<HANDLE> physicalMonitors_;
  uint32_t lastError_ = 0;
  std::unique_ptr<Dxva2> dxva2_;
};

}  // namespace dimwell::win32
