// Notices of a change of screens, sent by a test or the demo when it changes the simulated machine.
#pragma once

#include <functional>
#include <utility>

#include "platform/screen_changes.h"

namespace dimwell::sim {

class SimScreenChanges final : public platform::ScreenChanges {
 public:
  void SetOnNotice(std::function<void()> notice) override { notice_ = std::move(notice); }
  // One notice, on the caller's thread, which is the loop's; nothing when no one listens.
  void Notify() {
    if (notice_) notice_();
  }
  bool Listened() const { return static_cast<bool>(notice_); }

 private:
  std::function<void()> notice_;
};

}  // namespace dimwell::sim
