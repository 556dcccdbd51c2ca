// A random PC for soaks and fuzzing: laptop panels with random level lists, external monitors
// with random ranges, latencies and call times, some of them identified by WMI as well, and the
// settings a former run may have stored.
#pragma once

#include <string>
#include <vector>

#include "platform/crypto.h"
#include "platform/sim/sim_choices.h"
#include "platform/sim/sim_machine.h"
#include "platform/sim/sim_registry.h"
#include "platform/system_info.h"

namespace dimwell::sim {

// How far from a well-behaved PC a random machine may stray.
enum class MachineShape {
  // A laptop at a desk: at least one panel and one external monitor, level lists within 0 to
  // 100, monitor ranges within what DDC/CI's 16-bit values allow and a current value inside the
  // range.
  Ordinary,
  // Anything the interfaces can deliver as well: no screen at all, unsorted level lists with huge
  // gaps, a screen that WMI lists twice, monitors whose values pass 2^31 or leave their own range.
  Odd,
};

struct RandomPc {
  SimMachine machine;
  // The PNP path of every screen, in the order the machine lists them, for stored settings that
  // name one of them.
  std::vector<std::string> pnpPaths;
};

RandomPc RandomMachine(Choices& choices, MachineShape shape);

// Stores what a former run of the program may have left in the registry: the option flags, a
// colour, step, language and face (valid or not), an active device (one of the screens, or a
// key that names none) and the autostart value.
void RandomSettings(Choices& choices, const RandomPc& pc, SimRegistry& registry,
                    platform::Crypto& crypto, platform::SystemInfo& system);

}  // namespace dimwell::sim
