// Keeps work that touches the device table out of a running brightness tick.
//
// Everything runs on one thread, so a routine can find a tick in progress only when it runs
// nested inside that tick (a message dispatched while a device call waits). Waiting there would
// never return: the tick cannot finish before the nested routine does. Such work is therefore
// deferred and runs right after the tick ends.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace dimwell {

class TickGate {
 public:
  explicit TickGate(bool& timerBusy) : timerBusy_(timerBusy) {}

  void BeginTick() { timerBusy_ = true; }
  void EndTick() {
    timerBusy_ = false;
    std::vector<std::function<void()>> deferred;
    deferred.swap(deferred_);
    for (auto& work : deferred)
      work();
  }
  bool InTick() const { return timerBusy_; }

  // Marks device work outside a tick (e.g. the waits of a device choice) the same way.
  class Scope {
   public:
    explicit Scope(TickGate& gate) : gate_(gate) { gate_.BeginTick(); }
    ~Scope() { gate_.EndTick(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    TickGate& gate_;
  };

  // Runs `work` now, or right after the tick in progress ends.
  void RunWhenIdle(std::function<void()> work) {
    if (timerBusy_) {
      deferred_.push_back(std::move(work));
    } else {
      work();
    }
  }

 private:
  bool& timerBusy_;
  std::vector<std::function<void()>> deferred_;
};

}  // namespace dimwell
