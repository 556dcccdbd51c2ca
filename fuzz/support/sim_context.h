// A program context on the simulated platform for the fuzz targets: an empty Store, the service log
// and the seams of one simulated PC.
#pragma once

#include <memory>
#include <utility>

#include "core/context.h"
#include "platform/sim/sim_platform.h"
#include "windows/windows_seams.h"

namespace dimwell::fuzz {

struct SimContext {
  explicit SimContext(sim::SimMachine machine = {}) : sim(std::move(machine)) {
    state.store = std::make_unique<Assoc>();
  }
  SimContext(const SimContext&) = delete;
  SimContext& operator=(const SimContext&) = delete;

  sim::SimPlatform sim;
  AppState state;
  ServiceLog log{sim.system};
  Context ctx{state, log, sim.Seams()};
  WindowsSeams seams{sim.wmi, sim.monitors, sim.crypto, sim.locale};
};

}  // namespace dimwell::fuzz
