// A timer component on the event loop: while Enabled, OnTimer runs every Interval ms. The period
// counts from the end of the previous handler, so a slow handler lengthens it instead of piling
// up ticks; a handler that disables and re-enables the timer restarts the period.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/event_loop.h"

namespace dimwell::ui {

class Timer {
 public:
  Timer(platform::EventLoop& loop, uint32_t interval) : loop_(loop), interval_(interval) {}
  ~Timer() { Disarm(); }
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  uint32_t Interval() const { return interval_; }
  // Takes effect when the timer is next armed.
  void SetInterval(uint32_t interval) { interval_ = interval; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (enabled_) {
      Arm();
    } else {
      Disarm();
    }
  }
  void SetOnTimer(std::function<void()> onTimer) { onTimer_ = std::move(onTimer); }

 private:
  void Arm() {
    pending_ = loop_.SetTimer(interval_, [this] { Fire(); });
  }
  void Disarm() {
    if (pending_ != 0) loop_.KillTimer(pending_);
    pending_ = 0;
  }
  void Fire() {
    pending_ = 0;
    if (onTimer_) onTimer_();
    if (enabled_ && pending_ == 0) Arm();
  }

  platform::EventLoop& loop_;
  uint32_t interval_;
  bool enabled_ = false;
  platform::TimerId pending_ = 0;
  std::function<void()> onTimer_;
};

}  // namespace dimwell::ui
