// The screens found by a discovery during the run, merged into the device table: the table is
// reconciled, never rebuilt, so that numbers, names and stored choices keep meaning the same
// screens.
#pragma once

#include <string>
#include <vector>

#include "core/assoc.h"

namespace dimwell {

struct RosterChanges {
  std::vector<std::string> arrived;   // screens never seen before in this run
  std::vector<std::string> returned;  // screens absent until now and found again
  std::vector<std::string> gone;      // screens no longer found
  std::vector<std::string> enabled;   // screens at hand, disabled until now, that answer again
  bool Any() const {
    return !arrived.empty() || !returned.empty() || !gone.empty() || !enabled.empty();
  }
};

// Merges `found`, the device table a discovery wrote from scratch, into `devices`:
//  - A screen known before keeps its number and name; every other fact (range, levels, the
//    platform's own, its brightness and whether it answers) is the discovery's, and its error
//    count starts again.
//  - A screen new to the run is numbered after every screen the run has known, present or not.
//  - A screen not found any more is marked absent and inactive and keeps its number, so that it
//    gets it back when it returns.
// Keys are listed in the order of their numbers.
RosterChanges MergeFoundScreens(Assoc& devices, const Assoc& found);

}  // namespace dimwell
