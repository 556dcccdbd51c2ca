// A coroutine's pause on the loop: `co_await Delay(loop, ms)` goes on after `ms` while the loop
// takes every other message. A coroutine destroyed while it pauses cancels its timer.
#pragma once

#include <coroutine>
#include <cstdint>

#include "platform/event_loop.h"

namespace dimwell {

class Delay {
 public:
  Delay(platform::EventLoop& loop, uint32_t ms) : loop_(loop), ms_(ms) {}
  Delay(const Delay&) = delete;
  Delay& operator=(const Delay&) = delete;
  ~Delay() {
    if (timer_ != 0) loop_.KillTimer(timer_);
  }

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> waiting) {
    timer_ = loop_.SetTimer(ms_, [this, waiting] {
      timer_ = 0;
      waiting.resume();
    });
  }
  void await_resume() const noexcept {}

 private:
  platform::EventLoop& loop_;
  uint32_t ms_;
  platform::TimerId timer_ = 0;
};

}  // namespace dimwell
