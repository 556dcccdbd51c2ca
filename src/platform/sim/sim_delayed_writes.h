// Values written to simulated hardware reach its reading side only after the device's latency, as
// a panel that fades or a monitor that takes a while to apply a DDC/CI command.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace dimwell::sim {

template <typename Target, typename Value>
class DelayedWrites {
 public:
  void Schedule(Target target, Value value, uint64_t visibleAt) {
    writes_.push_back({target, value, visibleAt});
  }

  // Hands every write that is visible at `now` to `apply(target, value)`, oldest first, and
  // forgets it; later writes stay pending.
  template <typename Apply>
  void ApplyDue(uint64_t now, Apply&& apply) {
    std::vector<Write> pending;
    for (const Write& write : writes_) {
      if (write.visibleAt <= now) {
        apply(write.target, write.value);
      } else {
        pending.push_back(write);
      }
    }
    writes_ = std::move(pending);
  }

 private:
  struct Write {
    Target target;
    Value value;
    uint64_t visibleAt;
  };
  std::vector<Write> writes_;
};

}  // namespace dimwell::sim
