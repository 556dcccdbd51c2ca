// The machine the benchmarks run on: a laptop panel with a level list, which WMI dims, and eight
// external monitors driven over DDC/CI. Every device answers at once (latency 0), so what is
// measured is the program's own work and the simulation's bookkeeping, never a device's delay.
#pragma once

#include "platform/sim/sim_machine.h"

namespace dimwell::bench {

inline constexpr int kExternalMonitorCount = 8;

sim::SimMachine OnePanelEightMonitors();

}  // namespace dimwell::bench
