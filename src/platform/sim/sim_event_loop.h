// Virtual-time event loop. Time moves only when a test (or the demo's Run) advances it, or when
// the program sleeps; callbacks run only inside ProcessMessages(), Advance() and Run(), exactly as
// messages are dispatched on the real thread. Another thread of the program (the mouse hook's) is
// modelled by callbacks at virtual times of their own (AtOtherThread), which run at their time
// even while this thread sleeps or waits in a device call. While a program runs, an error that
// escapes a callback is logged to its log and the loop goes on, as on Windows
// (core/error_policy.h). A worker thread's job runs on a clock of its own (RunOnWorkerClock): its
// device calls take virtual time without the loop's thread sleeping.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

#include "core/spin_lock.h"
#include "platform/event_loop.h"

namespace dimwell::sim {

class SimEventLoop final : public platform::EventLoop {
 public:
  // The tick count starts well above 0 so that code which mistakes it for "elapsed" shows.
  static constexpr uint64_t kStartTick = 1'000'000;

  uint64_t TickCount64() override;
  void Sleep(uint32_t ms) override;
  void ProcessMessages() override;
  platform::TimerId SetTimer(uint32_t ms, std::function<void()> callback) override;
  void KillTimer(platform::TimerId id) override;
  void Post(std::function<void()> task) override;
  // Safe from real threads too: the tests of the seam post from several at once.
  void PostFromAnyThread(std::function<void()> task) override;
  // Dispatches until Quit(), jumping virtual time to the next timer while idle; returns early when
  // nothing is left to dispatch.
  void Run() override;
  void Quit() override { quit_ = true; }

  // Lets `ms` of virtual time pass as an idle message loop would: every timer fires at its due
  // time, posted tasks run at once.
  void Advance(uint64_t ms);
  // Runs whatever is due now.
  void RunPending() { ProcessMessages(); }
  // Runs `callback` `ms` from now as another thread would: at its virtual time, also while this
  // thread sleeps, waits in a device call or dispatches, and without counting as a message taken.
  // It may only do what another thread may (PostFromAnyThread, the simulated mouse hook).
  void AtOtherThread(uint64_t ms, std::function<void()> callback);
  // True while the loop's thread waits for messages: no callback, Sleep or dispatch of this loop
  // is running. A message posted now would be taken at once.
  bool Idle() const { return busy_ == 0; }
  // Runs `job` as a worker thread whose clock starts at `start`, on the calling thread: while it
  // runs, Sleep and TickCount64 use that clock instead of the loop's, ProcessMessages takes no
  // message (a worker has none of the loop's), and a task it posts arrives at the worker's time.
  // Answers the worker's clock at the end.
  uint64_t RunOnWorkerClock(uint64_t start, const std::function<void()>& job);
  // True while a job runs on a worker's clock.
  bool OnWorker() const;

  bool QuitRequested() const { return quit_; }
  // Everything the thread slept, device calls of the simulated machine included.
  uint64_t SleptMs() const { return sleptMs_; }
  // The longest stretch of virtual time the thread slept (in Sleep or in a device call) without
  // taking a message in between, since the last ResetLongestBlocked(): how long a low-level mouse
  // hook, which runs only when the thread takes messages, would have waited for its answer.
  uint64_t LongestBlockedMs() const { return longestBlockedMs_; }
  void ResetLongestBlocked() { longestBlockedMs_ = blockedMs_ = 0; }
  // Timer callbacks and posted tasks run so far: how often the thread woke up for a message.
  uint64_t MessagesTaken() const { return messagesTaken_; }
  // Of those, the timer callbacks.
  uint64_t TimersFired() const { return timersFired_; }
  size_t PendingTimers() const { return timers_.size(); }
  // Due time of the earliest timer; 0 without one.
  uint64_t NextTimerDue() const;

 private:
  struct Timer {
    uint64_t due;
    std::function<void()> callback;
  };
  bool RunOneDueTimer();
  // Moves the tasks posted from any thread behind those of Post; true when any task waits.
  bool TakeCrossThreadTasks();
  // Runs the other thread's callbacks due by `until`, each at its own time.
  void RunOtherThreadUntil(uint64_t until);
  // The earliest due time of a timer or another thread's callback; 0 without either.
  uint64_t NextDue() const;
  struct Busy {
    explicit Busy(int& count) : count_(count) { ++count_; }
    ~Busy() { --count_; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
    int& count_;
  };
  // The thread takes a message: whatever blocked it before is over.
  void TakeMessage() { blockedMs_ = 0; }

  uint64_t now_ = kStartTick;
  uint64_t sleptMs_ = 0;
  uint64_t blockedMs_ = 0;
  uint64_t longestBlockedMs_ = 0;
  uint64_t messagesTaken_ = 0;
  uint64_t timersFired_ = 0;
  platform::TimerId nextId_ = 1;
  std::map<platform::TimerId, Timer> timers_;
  std::deque<std::function<void()>> tasks_;
  SpinLock crossThreadMutex_;
  std::deque<std::function<void()>> crossThreadTasks_;
  // By due time, in the order they were set within one time.
  std::multimap<uint64_t, std::function<void()>> otherThread_;
  int busy_ = 0;
  bool quit_ = false;
};

}  // namespace dimwell::sim
