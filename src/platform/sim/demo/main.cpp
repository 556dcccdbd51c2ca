// Headless demo on the simulated machine: starts the program on virtual time, lets it run for a
// few simulated seconds, prints the service log as it grows and exits through the tray menu's
// Exit command.
#include <cstdio>

#include "app/program.h"
#include "platform/sim/sim_demo_machine.h"
#include "platform/sim/sim_platform.h"

namespace {

constexpr uint32_t kDemoRunMs = 3000;

}  // namespace

int main() {
  dimwell::sim::SimPlatform sim(dimwell::sim::DemoMachine());
  return dimwell::RunProgram(sim.Seams(), [&sim](dimwell::TController& controller) {
    controller.Log.SetOnChanged([&controller] {
      std::printf("%s\n", controller.Log.Lines().back().c_str());
      std::fflush(stdout);
    });
    sim.loop.SetTimer(kDemoRunMs, [&controller] { controller.OnExitChosen(); });
  });
}
