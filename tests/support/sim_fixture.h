// A program context on the simulated platform: shared state with an empty store, the service log
// and the option check boxes that subsystems read.
#pragma once

#include <memory>

#include "core/context.h"
#include "platform/sim/sim_platform.h"
#include "ui/controls.h"
#include "windows/windows_seams.h"

namespace dimwell::test {

struct SimFixture {
  explicit SimFixture(sim::SimMachine machine = {}) : sim(std::move(machine)) {
    state.store = std::make_unique<Assoc>();
  }

  // The device record of `key` (creates it, as the tree does).
  Assoc& Device(const std::string& key) { return state.Devices()[key]; }

  sim::SimPlatform sim;
  AppState state;
  ServiceLog log{sim.system};
  Context ctx{state, log, sim.Seams()};
  // The simulated machine's WMI and DDC/CI views, as the Windows detector works through them.
  WindowsSeams seams{sim.wmi, sim.monitors, sim.crypto, sim.locale};
  ui::CheckBox modelOption{"modelNamesBox"};
  ui::CheckBox syncOption{"syncBox"};
};

}  // namespace dimwell::test
