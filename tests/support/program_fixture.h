// The whole program on the simulated platform: application object, shared state and the
// controller, as the program entry creates them, without running the message loop.
#pragma once

#include <memory>

#include "app/controller.h"
#include "platform/sim/sim_platform.h"
#include "windows/settings_registry_store.h"

namespace dimwell::test {

struct ProgramFixture {
  explicit ProgramFixture(sim::SimMachine machine = {}) : sim(std::move(machine)) {}

  // Creates the controller (runState 1, window hidden) and runs the start-up sequence.
  AppController& Start() {
    controller = std::make_unique<AppController>(sim.Seams(), sim.detector, state, application,
                                                 settingsStore);
    controller->Startup();
    return *controller;
  }
  const std::vector<std::string>& LogEntries() { return controller->ServiceLogger().Entries(); }

  sim::SimPlatform sim;
  // The Windows program's store, over the simulated registry.
  RegistrySettingsStore settingsStore{sim.registry, sim.system};
  AppState state;
  Application application{sim.loop};
  std::unique_ptr<AppController> controller;
};

}  // namespace dimwell::test
