// The machine of the demo: a laptop panel with brightness levels and two external monitors over
// DDC/CI, one of which WMI also lists.
#pragma once

#include "platform/sim/sim_machine.h"

namespace dimwell::sim {

SimMachine DemoMachine();

}  // namespace dimwell::sim
