// Building blocks of simulated machines for the discovery tests: WMI panels, desktop monitors and
// the identifiers that tie them together.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/monitor_config.h"
#include "platform/sim/sim_machine.h"

namespace dimwell::test {

// WMI name fields are fixed-size arrays of character codes, zero padded.
inline std::vector<uint16_t> Codes(std::string_view text, size_t size = 16) {
  std::vector<uint16_t> codes(text.begin(), text.end());
  for (uint16_t& code : codes)
    code &= 0xFF;  // the bytes of the text, not sign-extended chars
  codes.resize(size, 0);
  return codes;
}

// The device interface name the desktop reports for a monitor.
inline std::string InterfaceName(std::string_view model, std::string_view instance) {
  return "\\\\?\\DISPLAY#" + std::string(model) + "#" + std::string(instance) +
         "#{e6f07b5f-ee97-4a90-b076-33f57bf4eaa7}";
}

inline std::string PnpPath(std::string_view model, std::string_view instance) {
  return "DISPLAY\\" + std::string(model) + "\\" + std::string(instance);
}

// A screen WMI identifies; WMI names it "<PNP path>_0".
inline sim::SimPanel Panel(std::string_view model, std::string_view instance,
                           std::string_view manufacturer, std::string_view productCode) {
  sim::SimPanel panel;
  panel.instanceName = PnpPath(model, instance) + "_0";
  panel.manufacturerName = Codes(manufacturer);
  panel.productCodeId = Codes(productCode);
  panel.userFriendlyName = Codes("", 13);
  panel.userFriendlyNameLength = 0;
  return panel;
}

// An external monitor WMI identifies but cannot dim.
inline sim::SimPanel WmiListedMonitor(std::string_view model, std::string_view instance,
                                      std::string_view manufacturer, std::string_view productCode,
                                      std::string_view friendlyName) {
  sim::SimPanel monitor = Panel(model, instance, manufacturer, productCode);
  monitor.userFriendlyName = Codes(friendlyName, 13);
  monitor.userFriendlyNameLength = static_cast<int32_t>(friendlyName.size());
  monitor.brightnessClass = false;
  monitor.methodsClass = false;
  return monitor;
}

inline sim::SimPhysicalMonitor Physical(uint32_t handle, uint32_t minimum, uint32_t current,
                                        uint32_t maximum) {
  sim::SimPhysicalMonitor physical;
  physical.handle = handle;
  physical.minimum = minimum;
  physical.current = current;
  physical.maximum = maximum;
  return physical;
}

// A desktop monitor with one active display device and one physical monitor behind it.
inline sim::SimDesktopMonitor Desktop(uintptr_t handle, std::string_view model,
                                      std::string_view instance,
                                      const sim::SimPhysicalMonitor& physical) {
  sim::SimDesktopMonitor desktop;
  desktop.handle = handle;
  desktop.adapterDevice = "\\\\.\\DISPLAY" + std::to_string(handle);
  desktop.displayDevices = {{platform::kDisplayDeviceActive, InterfaceName(model, instance)}};
  desktop.physical = {physical};
  return desktop;
}

}  // namespace dimwell::test
