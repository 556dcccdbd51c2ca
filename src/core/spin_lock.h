// A lock for a few values copied between two threads, where neither may be kept waiting.
//
// The Windows build's compiler (MinGW with the win32 thread model) has no std::mutex, and portable
// code names no OS lock; an atomic flag is portable. It is only for sections that copy a few values
// and call nothing: a thread that finds it taken spins until the holder has copied them, which
// takes nanoseconds unless the holder is preempted, and then no longer than the system's time
// slice. Usable with std::lock_guard.
#pragma once

#include <atomic>

namespace dimwell {

class SpinLock {
 public:
  void lock() noexcept {
    while (flag_.test_and_set(std::memory_order_acquire)) {
      // Read-only while it is taken, so that the waiting core does not keep claiming the line.
      while (flag_.test(std::memory_order_relaxed)) {
      }
    }
  }
  void unlock() noexcept { flag_.clear(std::memory_order_release); }

 private:
  std::atomic_flag flag_;
};

}  // namespace dimwell
