// The machine the benchmarks run on: a laptop panel with a level list, which WMI dims, and eight
// external monitors driven over DDC/CI. Every device answers at once (latency 0), so what is
// measured is the program's own work and the simulation's bookkeeping, never a device's delay.
#pragma once

#include "platform/sim/sim_machine.h"

namespace dimwell::bench {

inline constexpr int kExternalMonitorCount = 8;

sim::SimMachine OnePanelEightMonitors();
// External monitor `index` (1 and up) of that machine, as a desktop monitor with its physical one.
sim::SimDesktopMonitor ExternalMonitor(int index);

// What a device call keeps the GUI thread waiting: a DDC/CI write and read as common monitors
// answer them, the WMI brightness method and a read of the current brightness.
inline constexpr uint32_t kDdcWriteMs = 50;
inline constexpr uint32_t kDdcReadMs = 40;
inline constexpr uint32_t kWmiMethodMs = 100;
inline constexpr uint32_t kWmiReadMs = 40;
inline constexpr int kBurstMonitorCount = 3;

// A laptop panel at its lowest level and three DDC/CI monitors, every device call taking the time
// above.
sim::SimMachine OnePanelThreeSlowMonitors();

}  // namespace dimwell::bench
