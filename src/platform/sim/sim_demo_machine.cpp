/*
 * Builds a machine whose three screens differ in how they can be reached. The WMI list and the
 * desktop list are filled separately, and a screen present in both is tied together only by its
 * model and instance. The first has WMI brightness but a failing DDC/CI read, the second is in
 * both lists yet dims only over DDC/CI, and the third is on the desktop alone.
 */
#include "platform/sim/sim_demo_machine.h"

#include <string_view>

#include "platform/sim/sim_builders.h"

namespace dimwell::sim {
namespace {

// The first two pairs are each used for a WMI entry and a desktop entry; sharing the constants
// keeps the two identifiers in step.
constexpr std::string_view kPanelModel = "SDC4142";
constexpr std::string_view kPanelInstance = "4&2f1a3b5c&0&UID265988";
constexpr std::string_view kDellModel = "DEL41A8";
constexpr std::string_view kDellInstance = "5&1c2d3e4f&0&UID4352";
constexpr std::string_view kBenqModel = "BNQ7F35";
constexpr std::string_view kBenqInstance = "5&1c2d3e4f&0&UID4353";

}  // namespace

SimMachine DemoMachine() {
  SimMachine machine;

  SimPanel panel = WmiScreen(ModelScreen(kPanelModel, kPanelInstance));
  // The starting brightness is one of the levels listed next.
  panel.brightness = 40;
  panel.levels = std::vector<int32_t>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
  machine.panels.push_back(panel);

  // WMI identifies the external Dell, but cannot dim it.
  ScreenSpec dellId = ModelScreen(kDellModel, kDellInstance);
  // ModelScreen leaves the name empty, so it is set before WmiListedMonitor copies it into the
  // code field.
  dellId.friendlyName = "DELL U2415";
  machine.panels.push_back(WmiListedMonitor(dellId));

  // The panel is a desktop monitor too, which DDC/CI cannot read.
  machine.desktop.push_back(
      Desktop({.handle = 0x10001,
               .displayNumber = 1,
               .model = kPanelModel,
               .instance = kPanelInstance,
               .physical = {{.handle = 0x21,
                             .minimum = 0,
                             .current = 0,
                             .maximum = 0,
                             .getBrightnessError = kErrorGraphicsDdcciInvalidData}}}));

  machine.desktop.push_back(Desktop(
      {.handle = 0x10002,
       .displayNumber = 2,
       .model = kDellModel,
       .instance = kDellInstance,
       .physical = {{.handle = 0x22,
                     .minimum = 0,
                     .current = 70,
                     .maximum = 100,
                     .capabilities =
                         "(prot(monitor)type(LCD)model(U2415)cmds(01 02 03 07 0C E3 "
                         "F3)vcp(02 04 05 08 10 12 14(05 08 0B) 16 18 1A)mccs_ver(2.1))"}}}));

  // The range does not start at 0: 55 lies 45 steps into the 70 between 10 and 80, about 64
  // percent, so a raw value is not a percentage here.
  machine.desktop.push_back(
      Desktop({.handle = 0x10003,
               .displayNumber = 3,
               .model = kBenqModel,
               .instance = kBenqInstance,
               .physical = {{.handle = 0x23,
                             .minimum = 10,
                             .current = 55,
                             .maximum = 80,
                             .capabilities = "(prot(monitor)type(LCD)model(GW2480)vcp(10 12))"}}}));

  return machine;
}

}  // namespace dimwell::sim
