// The program's old message-pumping wait slept in whole steps of kPumpWaitSleepMs and then took
// every waiting message, so a wait of 25 ms lasted 100. A coroutine that pauses where the program
// used to wait pauses as long, so that retries keep their spacing.
#pragma once

#include <cstdint>

namespace dimwell {

inline constexpr uint32_t kPumpWaitSleepMs = 100;

constexpr uint32_t PumpWaitLength(uint32_t ms) {
  return (ms + kPumpWaitSleepMs - 1) / kPumpWaitSleepMs * kPumpWaitSleepMs;
}

}  // namespace dimwell
