// The machine the stand-in system libraries answer from, and the log of the calls they answered.
//
// The test names both files in the environment: DIMWELL_WINE_MACHINE (read again at every call,
// written back after a call that changed a brightness, so that the test can change the machine
// while the program runs) and DIMWELL_WINE_CALLS (one line appended per call).
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/event_loop.h"
#include "platform/sim/sim_machine.h"

namespace dimwell::wine_test {

// The machine file is missing or holds no machine; the text says which and why.
class MachineUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

sim::SimMachine LoadMachine();
void SaveMachine(const sim::SimMachine& machine);
void LogCall(std::string_view line);

// The simulated devices take their clock from an event loop; here it is the real clock, and the
// devices run no callbacks (they are asked not to pump messages).
class RealClock final : public platform::EventLoop {
 public:
  uint64_t TickCount64() override;
  void Sleep(uint32_t ms) override;
  void ProcessMessages() override {}
  platform::TimerId SetTimer(uint32_t ms, std::function<void()> callback) override;
  void KillTimer(platform::TimerId) override {}
  void Post(std::function<void()> task) override;
  void PostFromAnyThread(std::function<void()> task) override;
  void Run() override;
  void Quit() override {}
};

}  // namespace dimwell::wine_test
