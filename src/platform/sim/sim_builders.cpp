/*
 * Turns short screen descriptions into the records of a simulated machine. The WMI side takes its
 * instance name from PnpPath and the desktop side its device ID from InterfaceName, so a screen
 * that is to appear on both sides needs the same model and instance in each. Nothing here keeps
 * state: each result is a value the caller may adjust further.
 */
#include "platform/sim/sim_builders.h"

#include <algorithm>
#include <utility>

#include "windows/monitor_config.h"

namespace dimwell::sim {
namespace {

constexpr std::string_view kMonitorInterfaceClass = "{e6f07b5f-ee97-4a90-b076-33f57bf4eaa7}";
// Where char is signed, the byte 0xE9 widens to 0xFFE9; the mask brings it back to 0x00E9.
constexpr uint16_t kByteMask = 0xFF;
// PNP model codes start with the three-letter manufacturer ID.
constexpr size_t kManufacturerIdLength = 3;

}  // namespace

std::vector<uint16_t> Codes(std::string_view text, size_t size) {
  std::vector<uint16_t> codes;
  codes.reserve(size);
  for (char c : text)
    codes.push_back(static_cast<uint16_t>(c) & kByteMask);
  // A ten-character name in a field of 13 ends in three zeros; one of 13 or more fills it with no
  // closing zero.
  codes.resize(size, 0);
  return codes;
}

std::string PnpPath(std::string_view model, std::string_view instance) {
  return "DISPLAY\\" + std::string(model) + "\\" + std::string(instance);
}

std::string InterfaceName(std::string_view model, std::string_view instance) {
  return "\\\\?\\DISPLAY#" + std::string(model) + "#" + std::string(instance) + "#" +
         std::string(kMonitorInterfaceClass);
}

// The result holds views into `model` and `instance`, so their text must outlive it. "SDC4142"
// splits into "SDC" and "4142"; a model shorter than three characters leaves the product code
// empty.
ScreenSpec ModelScreen(std::string_view model, std::string_view instance) {
  const size_t split = std::min(model.size(), kManufacturerIdLength);
  return {.model = model,
          .instance = instance,
          .manufacturer = model.substr(0, split),
          .productCode = model.substr(split),
          .friendlyName = ""};
}

SimPanel WmiScreen(const ScreenSpec& screen) {
  SimPanel panel;
  panel.instanceName = PnpPath(screen.model, screen.instance) + "_0";
  panel.manufacturerName = Codes(screen.manufacturer);
  panel.userFriendlyName = Codes(screen.friendlyName, kFriendlyNameSize);
  panel.productCodeId = Codes(screen.productCode);
  panel.userFriendlyNameLength = static_cast<int32_t>(screen.friendlyName.size());
  return panel;
}

SimPanel WmiListedMonitor(const ScreenSpec& screen) {
  SimPanel monitor = WmiScreen(screen);
  monitor.brightnessClass = false;
  monitor.methodsClass = false;
  return monitor;
}

SimDesktopMonitor Desktop(const DesktopSpec& shape) {
  SimDesktopMonitor desktop;
  desktop.handle = shape.handle;
  desktop.adapterDevice = "\\\\.\\DISPLAY" + std::to_string(shape.displayNumber);
  desktop.displayDevices = {{.deviceId = InterfaceName(shape.model, shape.instance)}};
  desktop.physical = shape.physical;
  return desktop;
}

std::vector<SimDesktopMonitor> BareDesktops(std::vector<SimPhysicalMonitor> physical) {
  std::vector<SimDesktopMonitor> desktop;
  for (SimPhysicalMonitor& monitor : physical) {
    SimDesktopMonitor display;
    // Read before the push, so handles start at 1 and follow the input order.
    display.handle = desktop.size() + 1;
    display.physical.push_back(std::move(monitor));
    desktop.push_back(std::move(display));
  }
  return desktop;
}

}  // namespace dimwell::sim
