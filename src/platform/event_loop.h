// Event loop and clock seam.
//
// Contract:
//  - Everything runs on one thread, the loop's. Callbacks (timers, posted tasks) run only from
//    inside ProcessMessages() or Run(), never from inside Sleep() or any other call of this
//    interface. Two calls may come from any other thread as well: TickCount64() and
//    PostFromAnyThread().
//  - TickCount64() is a monotonic millisecond count since the system started. Sleep(ms) blocks
//    the thread for ms and lets no callback run.
//  - A timer fires once, no earlier than `ms` after SetTimer; it is one-shot so that a handler that
//    takes long cannot pile up ticks (re-arm it at the end of the handler).
//  - Post() queues a task that runs at the next ProcessMessages() or turn of Run().
//  - PostFromAnyThread() does the same from any thread, the loop's own included, for as long as
//    the loop lives; it never waits for the loop's thread, so a thread that must answer the system
//    at once (the mouse hook's) can hand work over with it. The task runs on the loop's thread.
//    Tasks posted from one thread run in the order they were posted; no order holds between tasks
//    of different threads, nor between them and those of Post().
//  - Run() dispatches until Quit() is called; ProcessMessages() runs everything already due and
//    returns.
#pragma once

#include <cstdint>
#include <functional>

namespace dimwell::platform {

using TimerId = uint64_t;

class EventLoop {
 public:
  virtual ~EventLoop() = default;

  virtual uint64_t TickCount64() = 0;
  virtual void Sleep(uint32_t ms) = 0;
  virtual void ProcessMessages() = 0;
  virtual TimerId SetTimer(uint32_t ms, std::function<void()> callback) = 0;
  // Cancelling an unknown or already fired timer is harmless.
  virtual void KillTimer(TimerId id) = 0;
  virtual void Post(std::function<void()> task) = 0;
  virtual void PostFromAnyThread(std::function<void()> task) = 0;
  virtual void Run() = 0;
  virtual void Quit() = 0;
};

}  // namespace dimwell::platform
