// The message-pumping wait: while the tick count is below start + ms, sleep 100 ms and then
// process every waiting message. The test comes first, so 0 returns at once and a short wait such
// as 25 costs one sleep and one round of messages.
#pragma once

#include <cstdint>

#include "platform/event_loop.h"

namespace dimwell {

inline constexpr uint32_t kPumpWaitSleepMs = 100;

inline void PumpWait(platform::EventLoop& loop, uint32_t ms) {
  const uint64_t start = loop.TickCount64();
  while (loop.TickCount64() < start + ms) {
    loop.Sleep(kPumpWaitSleepMs);
    loop.ProcessMessages();
  }
}

}  // namespace dimwell
