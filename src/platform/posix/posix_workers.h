// Workers on threads of their own (std::thread), named for ps and debuggers.
//
// A worker's thread waits for jobs and runs them one after another. Destroying the worker drops
// the jobs it has not begun and waits for its running job for at most the stop wait; a job still
// running then is left to end with the process, its thread detached: the thread touches nothing
// but the lane it co-owns (shared_ptr) and what the job itself holds.
//
// One thread may also serve every worker (Threads::kOneForAll): for devices that are not safe to
// call from two threads at once, such as the demo's simulated ones. Each worker keeps its own
// jobs there: destroying it drops its queued jobs and waits for its own running one only.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/worker.h"

namespace dimwell::posix {

class WorkerLane;

class PosixWorkers final : public platform::Workers {
 public:
  enum class Threads { kOnePerWorker, kOneForAll };

  explicit PosixWorkers(Threads threads = Threads::kOnePerWorker,
                        uint32_t stopWaitMs = platform::kWorkerStopWaitMs);
  ~PosixWorkers() override;
  PosixWorkers(const PosixWorkers&) = delete;
  PosixWorkers& operator=(const PosixWorkers&) = delete;

  // With kOneForAll, the first start names the one thread.
  std::unique_ptr<platform::Worker> Start(std::string_view name) override;
  void BeginStop() override;

  // When the workers stop waiting for their jobs, once the program ends; shared with every worker.
  using StopBy = std::optional<std::chrono::steady_clock::time_point>;

 private:
  Threads threads_;
  uint32_t stopWaitMs_;
  std::shared_ptr<WorkerLane> shared_;
  std::shared_ptr<StopBy> stopBy_ = std::make_shared<StopBy>();
};

}  // namespace dimwell::posix
