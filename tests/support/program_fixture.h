// The whole program on the simulated platform: application object, shared state and the
// controller, as the program entry creates them, without running the message loop.
#pragma once

#include <memory>

#include "app/controller.h"
#include "platform/sim/sim_platform.h"

namespace dimwell::test {

struct ProgramFixture {
  explicit ProgramFixture(sim::SimMachine machine = {}) : sim(std::move(machine)) {}

  // Creates the controller (RunState 1, window hidden) and runs the start-up sequence.
  TController& Start() {
    controller = std::make_unique<TController>(sim.Seams(), sim.detector, state, application);
    controller->Startup();
    return *controller;
  }
  const std::vector<std::string>& LogEntries() { return controller->ServiceLogger().Entries(); }

  sim::SimPlatform sim;
  AppState state;
  TApplication application{sim.loop};
  std::unique_ptr<TController> controller;
};

}  // namespace dimwell::test
