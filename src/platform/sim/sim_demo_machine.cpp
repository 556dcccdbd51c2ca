#include "platform/sim/sim_demo_machine.h"

#include <string_view>

namespace dimwell::sim {
namespace {

// WMI name fields are fixed-size arrays of character codes, zero padded.
std::vector<uint16_t> Codes(std::string_view text, size_t size) {
  std::vector<uint16_t> codes(text.begin(), text.end());
  codes.resize(size, 0);
  return codes;
}

constexpr std::string_view kInterfaceGuid = "{e6f07b5f-ee97-4a90-b076-33f57bf4eaa7}";

std::string DeviceId(std::string_view model, std::string_view instance) {
  return "\\\\?\\DISPLAY#" + std::string(model) + "#" + std::string(instance) + "#" +
         std::string(kInterfaceGuid);
}

SimPhysicalMonitor Physical(uint32_t handle, uint32_t minimum, uint32_t current, uint32_t maximum) {
  SimPhysicalMonitor monitor;
  monitor.handle = handle;
  monitor.minimum = minimum;
  monitor.current = current;
  monitor.maximum = maximum;
  return monitor;
}

}  // namespace

SimMachine DemoMachine() {
  SimMachine machine;

  SimPanel panel;
  panel.instanceName = "DISPLAY\\SDC4142\\4&2f1a3b5c&0&UID265988_0";
  panel.manufacturerName = Codes("SDC", 16);
  panel.userFriendlyName = Codes("", 13);
  panel.userFriendlyNameLength = 0;
  panel.productCodeId = Codes("4142", 16);
  panel.brightness = 40;
  panel.levels = std::vector<int32_t>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
  panel.latencyMs = 30;
  machine.panels.push_back(panel);

  SimPanel dellId;  // WMI identifies the external Dell, but cannot dim it
  dellId.instanceName = "DISPLAY\\DEL41A8\\5&1c2d3e4f&0&UID4352_0";
  dellId.manufacturerName = Codes("DEL", 16);
  dellId.userFriendlyName = Codes("DELL U2415", 13);
  dellId.userFriendlyNameLength = 10;
  dellId.productCodeId = Codes("41A8", 16);
  dellId.brightnessClass = false;
  dellId.methodsClass = false;
  machine.panels.push_back(dellId);

  SimDesktopMonitor builtIn;
  builtIn.handle = 0x10001;
  builtIn.adapterDevice = "\\\\.\\DISPLAY1";
  builtIn.displayDevices = {{1, DeviceId("SDC4142", "4&2f1a3b5c&0&UID265988")}};
  builtIn.physical = {Physical(0x21, 0, 0, 0)};
  builtIn.physical[0].getBrightnessError = kErrorGraphicsDdcciInvalidData;
  machine.desktop.push_back(builtIn);

  SimDesktopMonitor dell;
  dell.handle = 0x10002;
  dell.adapterDevice = "\\\\.\\DISPLAY2";
  dell.displayDevices = {{1, DeviceId("DEL41A8", "5&1c2d3e4f&0&UID4352")}};
  dell.physical = {Physical(0x22, 0, 70, 100)};
  dell.physical[0].capabilities =
      "(prot(monitor)type(LCD)model(U2415)cmds(01 02 03 07 0C E3 F3)vcp(02 04 05 08 10 12 14(05 "
      "08 0B) 16 18 1A)mccs_ver(2.1))";
  dell.physical[0].latencyMs = 60;
  machine.desktop.push_back(dell);

  SimDesktopMonitor benq;
  benq.handle = 0x10003;
  benq.adapterDevice = "\\\\.\\DISPLAY3";
  benq.displayDevices = {{1, DeviceId("BNQ7F35", "5&1c2d3e4f&0&UID4353")}};
  benq.physical = {Physical(0x23, 10, 55, 80)};
  benq.physical[0].capabilities = "(prot(monitor)type(LCD)model(GW2480)vcp(10 12))";
  benq.physical[0].latencyMs = 40;
  machine.desktop.push_back(benq);

  return machine;
}

}  // namespace dimwell::sim
