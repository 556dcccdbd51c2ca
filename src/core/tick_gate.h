// Keeps work that touches the device table out of a running brightness tick.
//
// Everything runs on one thread, so a routine can find a tick in progress only when it runs
// nested inside that tick (a message dispatched while a device call waits). Waiting there would
// never return: the tick cannot finish before the nested routine does. Such work is therefore
// deferred and runs right after the tick ends.
//
// Deferred work runs where no entry guard of its own is around it any more, so each piece runs
// through the error policy under its own name: one that fails is logged and neither keeps the
// others from running nor leaves the tick marked as in progress.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/error_policy.h"
#include "core/service_log.h"

namespace dimwell {

class TickGate {
 public:
  TickGate(bool& timerBusy, ServiceLog& log) : timerBusy_(timerBusy), log_(log) {}

  void BeginTick() { timerBusy_ = true; }
  // Never throws, so that it may end a tick from a destructor (Scope).
  void EndTick() noexcept {
    timerBusy_ = false;
    std::vector<Deferred> deferred;
    deferred.swap(deferred_);
    for (const Deferred& work : deferred)
      RunGuarded(log_, work.where, work.run);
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

  // Runs `work` now, or right after the tick in progress ends; `where` names it in the log line
  // of an error that escapes it there. Run now, its errors reach the caller.
  void RunWhenIdle(std::string_view where, std::function<void()> work) {
    if (timerBusy_) {
      deferred_.push_back({std::string(where), std::move(work)});
    } else {
      work();
    }
  }

 private:
  struct Deferred {
    std::string where;
    std::function<void()> run;
  };

  bool& timerBusy_;
  ServiceLog& log_;
  std::vector<Deferred> deferred_;
};

}  // namespace dimwell
