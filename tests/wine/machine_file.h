// A simulated machine as a text file, which the Wine end-to-end tests write and change while the
// program runs and which the stand-in system libraries read on every call.
//
// One setting a line: a name, one blank, the value to the end of the line. "[panel]" opens a
// screen that WMI lists, "[monitor]" a desktop monitor, "[physical]" a physical monitor of the
// last desktop monitor. Blank lines and lines starting with "#" are left out. Numbers are decimal
// or 0x-prefixed hexadecimal; a missing setting keeps the default of sim_machine.h.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/sim/sim_machine.h"

namespace dimwell::wine_test {

// A line that is no setting of its section, or a value that does not fit it.
class MachineFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

sim::SimMachine ParseMachine(std::string_view text);
// The text ParseMachine reads back as the same machine (faults that only the unit tests use,
// such as latencies and scripting errors, are not part of it).
std::string FormatMachine(const sim::SimMachine& machine);

}  // namespace dimwell::wine_test
