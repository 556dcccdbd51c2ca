// Worker seam: threads of the program's own where calls that wait for a device run, so that the
// loop's thread never waits for one.
//
// Contract:
//  - Workers::Start gives a worker of its own. Its jobs run one after another, in the order they
//    were given, never on the loop's thread and never two at once; jobs of different workers may
//    run at the same time.
//  - A job reports back with EventLoop::PostFromAnyThread and touches nothing the loop's thread
//    owns (the device table, the log, the menu, the icon) while it runs.
//  - Run() never waits for a job; it may be called from the loop's thread only.
//  - Destroying a worker drops the jobs not yet begun and waits for the running one for at most
//    kWorkerStopWaitMs. A job still running after that is left to end with the process: the owner
//    destroys its workers only when the program ends.
//  - Where the platform is simulated, a worker runs on virtual time: a job begins when the worker
//    is free, its device calls take their configured time on the worker's own clock rather than
//    the loop's, and what it posts arrives at the virtual time it was posted.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace dimwell::platform {

// Exit, Restart and the end of the session wait this long for a worker's call in progress: long
// enough for any DDC/CI transaction or panel call that still answers, short enough that a hung one
// does not hold the user's logoff.
inline constexpr uint32_t kWorkerStopWaitMs = 2000;

class Worker {
 public:
  virtual ~Worker() = default;
  virtual void Run(std::function<void()> job) = 0;
};

class Workers {
 public:
  virtual ~Workers() = default;
  // `name` names the thread where the platform shows thread names (a debugger, ps).
  virtual std::unique_ptr<Worker> Start(std::string_view name) = 0;
  // The program ends: from now on, destroying a worker waits for its running job only until
  // kWorkerStopWaitMs after this call, so that all of them together take no longer than that.
  virtual void BeginStop() = 0;
};

}  // namespace dimwell::platform
