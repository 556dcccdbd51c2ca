// The whole program on a random PC, driven as a user and a flaky desk would drive it: wheel
// notches, clicks, menu choices and changed options, time passing, devices that fail, recover,
// lag and vanish, the end of the session, Restart and Exit (each followed by a new start on the
// same PC and registry). After every step the program's invariants are checked:
//   - every value written to a device lies in its range or is one of its levels;
//   - a device is disabled exactly at its 16th failed attempt in a row, and only by a failed tick;
//   - while the program runs, the brightness timer is armed, no tick is left marked busy, the
//     active device is an active one and the mouse hook is one the system has installed;
//   - Exit, Restart and the end of the session end cleanly: the tree freed, the icon, the font and
//     the hook gone, and nothing left armed once the last tick has passed.
// A broken invariant is recorded with the step that broke it; the run goes on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/controller.h"
#include "platform/sim/sim_choices.h"
#include "platform/sim/sim_platform.h"
#include "soak/random_machine.h"

namespace dimwell::sim {

enum class StepMix {
  // Every kind of step alike: a fuzzer steers through its input.
  Fuzz,
  // Mostly time passing, now and then the user or a fault, rarely a restart: a day at a desk.
  Soak,
};

// What the running program holds, for a long run to show that it stays flat.
struct Footprint {
  size_t storeNodes = 0;  // nodes of the whole tree
  size_t menuItems = 0;
  size_t pendingTimers = 0;
  size_t logEntries = 0;  // the service log grows by design, one line per failure
  // What the log's two copies (the service log and the settings window's view of it) hold on the
  // heap, with an allocator's usual bookkeeping per block.
  size_t logHeapBytes = 0;
};

class StressRun {
 public:
  StressRun(Choices& choices, MachineShape shape, StepMix mix);
  ~StressRun();
  StressRun(const StressRun&) = delete;
  StressRun& operator=(const StressRun&) = delete;

  // One random step, then the checks.
  void Step();

  // Ticks of the brightness timer, and those of them that did device work, over every start of
  // the program.
  uint64_t Ticks() const { return ticks_; }
  uint64_t WorkingTicks() const { return workingTicks_; }
  uint64_t Starts() const { return starts_; }
  uint64_t Steps() const { return steps_; }
  // The first broken invariants (a long run keeps only so many), and how many there were.
  const std::vector<std::string>& Violations() const { return violations_; }
  uint64_t ViolationCount() const { return violationCount_; }
  Footprint Measure() const;

  SimPlatform& Sim() { return *sim_; }
  AppState& State();

 private:
  struct Program;
  struct DeviceBefore {
    int number = 0;
    bool active = false;
    int errors = 0;
  };
  struct TickBefore {
    bool works = false;  // the tick will hand the target to the devices
    bool mayTrack = false;
    bool mayEscape = false;  // an error that no back end catches may cut the tick short
    std::map<std::string, DeviceBefore> devices;
  };

  void Launch();
  void Relaunch();
  void ObservedTick();
  TickBefore BeforeTick();
  void CheckTick(const TickBefore& before);
  void CheckRunning();
  void CheckWrites();
  void CheckCleanEnd(bool restarted);
  void Violation(std::string_view what);
  void ForgetRecords();

  void NextTick();
  void Wheel();
  void PointerToIcon();
  void LeftClick();
  void MenuChoice();
  void RestartWhenNothingWorks();
  void ChangeOption();
  void SwitchFault();
  void HealEverything();
  void MonitorFault(SimPhysicalMonitor& monitor);
  void PanelFault(SimPanel& panel);
  void MachineFault();
  // The seams that can be made to throw once, by index; null past the last.
  SimFault* UnexpectedFaults(size_t index);
  bool UnexpectedFaultArmed();
  void EndSession();

  Choices& choices_;
  StepMix mix_;
  std::unique_ptr<SimPlatform> sim_;
  std::unique_ptr<Program> program_;
  std::string step_;
  uint64_t steps_ = 0;
  uint64_t ticks_ = 0;
  uint64_t workingTicks_ = 0;
  uint64_t starts_ = 0;
  std::vector<std::string> violations_;
  uint64_t violationCount_ = 0;
};

}  // namespace dimwell::sim
