// The whole program on the simulated platform, created as the program entry creates it, with the
// on/off options of a benchmark stored beforehand in the registry, which start-up reads.
#pragma once

#include <memory>

#include "app/controller.h"
#include "platform/sim/sim_platform.h"
#include "windows/settings_registry_store.h"

namespace dimwell::bench {

struct ProgramOptions {
  bool sync = false;   // other devices follow the active one
  bool track = false;  // adopt a display brightness changed elsewhere
  bool model = false;  // read every monitor's capabilities string at start-up
};

class BenchProgram {
 public:
  BenchProgram(sim::SimMachine machine, ProgramOptions options);
  BenchProgram(const BenchProgram&) = delete;
  BenchProgram& operator=(const BenchProgram&) = delete;

  // The start-up sequence of the program entry.
  void Startup() { controller->Startup(); }
  // Lets the brightness loop run for `ms` of virtual time.
  void Run(uint64_t ms) { sim.loop.Advance(ms); }
  // True when the active device's recorded brightness is the target and, under synchronisation,
  // the target has been propagated: a tick then has nothing to send.
  bool TargetConfirmed();

  sim::SimPlatform sim;
  AppState state;
  Application application{sim.loop};
  RegistrySettingsStore settingsStore{sim.registry, sim.system};
  std::unique_ptr<AppController> controller;
};

}  // namespace dimwell::bench
