// Workers on threads of their own, made with _beginthreadex: the mingw-w64 toolchains the program
// is built with use the win32 thread model, which has no std::thread, std::mutex or
// std::condition_variable. A critical section and a condition variable (Vista on) guard each
// thread's queue.
//
// A worker's thread waits for jobs and runs them one after another. Destroying the worker drops
// the jobs it has not begun and waits for its running job for at most the stop wait; a job still
// running then is left to end with the process: the thread touches nothing but the lane it
// co-owns (shared_ptr) and what the job itself holds.
//
// Each thread lives in a single-threaded COM apartment of its own for its whole life, so that WMI
// calls made on it find COM initialised (the per-call apartment of win32_wmi.cpp then only counts
// one more use of it).
//
// One thread may also serve every worker (Threads::kOneForAll): for devices that are not safe to
// call from two threads at once, such as the demo's simulated ones. Each worker keeps its own
// jobs there: destroying it drops its queued jobs and waits for its own running one only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/worker.h"

namespace dimwell::win32 {

class WorkerLane;

class Win32Workers final : public platform::Workers {
 public:
  enum class Threads { kOnePerWorker, kOneForAll };

  explicit Win32Workers(Threads threads = Threads::kOnePerWorker,
                        uint32_t stopWaitMs = platform::kWorkerStopWaitMs);
  ~Win32Workers() override;
  Win32Workers(const Win32Workers&) = delete;
  Win32Workers& operator=(const Win32Workers&) = delete;

  // With kOneForAll, the first start names the one thread.
  std::unique_ptr<platform::Worker> Start(std::string_view name) override;
  void BeginStop() override;

  // When the workers stop waiting for their jobs (GetTickCount64's milliseconds), once the program
  // ends; shared with every worker.
  using StopBy = std::optional<uint64_t>;

 private:
  Threads threads_;
  uint32_t stopWaitMs_;
  std::shared_ptr<WorkerLane> shared_;
  std::shared_ptr<StopBy> stopBy_ = std::make_shared<StopBy>();
};

}  // namespace dimwell::win32
