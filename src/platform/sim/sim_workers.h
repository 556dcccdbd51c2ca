// Simulated workers on virtual time. A job begins when its worker is free, no earlier than the
// virtual time it was given at; it runs on the worker's own clock, so the device calls it makes
// take their configured time there while the loop's thread goes on taking messages, and what it
// posts arrives at the time the worker posts it. Jobs of different workers overlap in virtual
// time as real threads would.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/sim/sim_event_loop.h"
#include "platform/worker.h"

namespace dimwell::sim {

class SimWorkers final : public platform::Workers {
 public:
  explicit SimWorkers(SimEventLoop& loop) : loop_(loop) {}
  std::unique_ptr<platform::Worker> Start(std::string_view name) override;
  // A simulated worker never waits for its job when it is destroyed.
  void BeginStop() override {}

 private:
  SimEventLoop& loop_;
};

}  // namespace dimwell::sim
