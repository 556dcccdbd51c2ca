// The DDC/CI and display-enumeration view of a SimMachine.
//
// Desktop monitors come in the order of machine.desktop, physical monitors in the order of their
// `physical` list. A brightness set becomes visible to reads `latencyMs` of virtual time later
// (never, with `ignoreSet`). A brightness read or write that reaches a physical monitor sleeps
// for its `callMs` first, an unplugged one included: the bus waits for an answer that never
// comes. Failures set LastError to the configured code and successes clear
// it: a physical monitor that is `unplugged` fails every call with
// kErrorGraphicsInvalidPhysicalMonitor, an unknown handle fails like a stale one. The first
// `getBrightnessFailures` reads fail with `getBrightnessError` (or invalid DDC/CI data when that is
// 0); without such a count every read fails while `getBrightnessError` is set. EnumDisplayDevices
// lists the interface names of the desktop monitor whose adapter device is asked for; the end of
// the list fails without touching LastError, as the end of an enumeration is no error.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/event_loop.h"
#include "platform/sim/sim_delayed_writes.h"
#include "platform/sim/sim_fault.h"
#include "platform/sim/sim_machine.h"
#include "windows/monitor_config.h"

namespace dimwell::sim {

inline constexpr uint32_t kErrorInvalidParameter = 87;
inline constexpr uint32_t kErrorInvalidMonitorHandle = 1461;

// One WriteBrightness call as it reached a physical monitor, at virtual time `time`.
struct DdcSetCall {
  uint64_t time = 0;
  uint32_t handle = 0;
  uint32_t brightness = 0;
};

class SimMonitorConfig : public platform::MonitorConfig {
 public:
  SimMonitorConfig(SimMachine& machine, platform::EventLoop& loop)
      : machine_(machine), loop_(loop) {}

  std::vector<platform::MonitorHandle> DesktopMonitors() override;
  bool CountPhysicalMonitors(platform::MonitorHandle monitor, uint32_t& count) override;
  bool ListPhysicalMonitors(platform::MonitorHandle monitor, uint32_t count,
                            std::vector<platform::PhysicalMonitor>& monitors) override;
  bool ReadBrightness(platform::PhysicalMonitorHandle monitor, uint32_t& minimum, uint32_t& current,
                      uint32_t& maximum) override;
  bool WriteBrightness(platform::PhysicalMonitorHandle monitor, uint32_t brightness) override;
  bool CapabilitiesLength(platform::PhysicalMonitorHandle monitor, uint32_t& length) override;
  bool ReadCapabilities(platform::PhysicalMonitorHandle monitor, std::string& buffer,
                        uint32_t length) override;
  bool OutputDeviceName(platform::MonitorHandle monitor, std::string& deviceName) override;
  bool OutputDisplayDevice(std::string_view deviceName, uint32_t index,
                           platform::DisplayDevice& device) override;
  uint32_t LastError() override { return lastError_; }

  // Armed: the next DDC/CI call throws.
  SimFault fault;

  const std::vector<DdcSetCall>& SetCalls() const { return setCalls_; }
  // Forgets the set calls seen so far, so that a long run keeps its memory.
  void ClearCalls() { setCalls_.clear(); }
  // ReadBrightness calls made for a physical monitor handle, failed ones included.
  uint32_t BrightnessReads(uint32_t handle) const;

  // Writes every brightness set that is visible by now into the machine's physical monitors.
  void Settle();

 private:
  SimDesktopMonitor* FindDesktop(platform::MonitorHandle monitor);
  SimPhysicalMonitor* FindPhysical(platform::PhysicalMonitorHandle handle);
  // The physical monitor for a DDC/CI call; null (LastError set) when the call cannot reach it.
  SimPhysicalMonitor* Reach(platform::PhysicalMonitorHandle handle);
  // Reach, after the call has spent its `cost` on the bus.
  SimPhysicalMonitor* ReachAfter(platform::PhysicalMonitorHandle handle, uint32_t CallCosts::*cost);
  bool Fail(uint32_t code);
  bool Succeed();
  // The start of every DDC/CI call: strikes an armed fault.
  void CheckFault() { fault.Check(); }

  SimMachine& machine_;
  platform::EventLoop& loop_;
  uint32_t lastError_ = 0;
  std::vector<DdcSetCall> setCalls_;
  std::map<uint32_t, uint32_t> brightnessReads_;
  DelayedWrites<uint32_t, uint32_t> pendingBrightness_;
};

}  // namespace dimwell::sim
