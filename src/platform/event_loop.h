// Event loop and clock seam.
//
// Contract:
//  - Everything runs on one thread. Callbacks (timers, posted tasks) run only from inside
//    ProcessMessages() or Run(), never from inside Sleep() or any other call of this interface.
//  - TickCount64() is a monotonic millisecond count since the system started. Sleep(ms) blocks
//    the thread for ms and lets no callback run.
//  - A timer fires once, no earlier than `ms` after SetTimer; it is one-shot so that a handler that
//    takes long cannot pile up ticks (re-arm it at the end of the handler).
//  - Post() queues a task that runs at the next ProcessMessages() or turn of Run().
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
  virtual void Run() = 0;
  virtual void Quit() = 0;
};

}  // namespace dimwell::platform
