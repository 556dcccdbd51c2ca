#include "platform/sim/sim_platform.h"

namespace dimwell::sim {

SimPlatform::SimPlatform(SimMachine simMachine)
    : machine(std::move(simMachine)),
      wmi(machine, loop),
      monitors(machine, loop),
      seams_{loop,       system, locale,      crypto,  shell,         tray,
             &mouseHook, text,   colorDialog, workers, &screenChanges} {
  // The log's time stamps follow virtual time, starting at the configured time of day.
  system.clockMs = [this] { return loop.TickCount64() - SimEventLoop::kStartTick; };
}

}  // namespace dimwell::sim
