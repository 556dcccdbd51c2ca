// Runs a coroutine of the program on the simulated loop until it ends, letting virtual time pass
// as its device calls and pauses need.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "core/task.h"
#include "platform/sim/sim_event_loop.h"

namespace dimwell::test {

// Far beyond any device call or retry a test sets up: a task still waiting then never ends.
inline constexpr uint64_t kAwaitLimitMs = 120'000;

template <typename T>
T AwaitOnSim(sim::SimEventLoop& loop, Task<T> task) {
  task.Start();
  // What is due now runs first: a call that takes no virtual time ends without time passing.
  loop.RunPending();
  for (uint64_t waited = 0; !task.Done() && waited < kAwaitLimitMs; ++waited)
    loop.Advance(1);
  if (!task.Done()) {
    ADD_FAILURE() << "the task did not end within " << kAwaitLimitMs << " ms of virtual time";
    if constexpr (!std::is_void_v<T>)
      return T{};
    else
      return;
  }
  return task.Result();
}

}  // namespace dimwell::test
