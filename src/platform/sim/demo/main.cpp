// Headless demo on the simulated machine: starts the program on virtual time, lets it run for a
// few simulated seconds, prints the service log as it grows and exits through the tray menu's
// Exit command.
#include <cstdio>

#include "app/program.h"
#include "platform/sim/sim_demo_machine.h"
#include "platform/sim/sim_platform.h"
#include "windows/settings_registry_store.h"
#include "windows/windows_detector.h"

namespace {

constexpr uint32_t kDemoRunMs = 3000;

}  // namespace

int main() {
  dimwell::sim::SimPlatform sim(dimwell::sim::DemoMachine());
  dimwell::WindowsDetector detector(sim.wmi, sim.monitors, sim.crypto, sim.locale);
  dimwell::RegistrySettingsStore settingsStore(sim.registry, sim.system);
  return dimwell::RunProgram(
      sim.Seams(), detector, settingsStore, [&sim](dimwell::AppController& controller) {
        controller.serviceLog.SetOnChanged([&controller] {
          std::printf("%s\n", controller.serviceLog.Lines().back().c_str());
          std::fflush(stdout);
        });
        sim.loop.SetTimer(kDemoRunMs, [&controller] { controller.OnExitChosen(); });
      });
}
