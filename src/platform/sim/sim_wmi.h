// The WMI view of a SimMachine: the service state and the three monitor classes of "root\WMI".
//
// Every panel that is not unplugged is listed by WmiMonitorID; those with `brightnessClass` by
// WmiMonitorBrightness and those with `methodsClass` by WmiMonitorBrightnessMethods. A brightness
// set through WmiSetBrightness becomes visible to CurrentBrightness `latencyMs` of virtual time
// later; invoking the method and reading CurrentBrightness sleep for the panel's `callMs` first.
//
// Faults come from the machine: `connectError` and `queryErrors` (keyed by the queried class) and a
// panel's `invokeError` are thrown as WmiScriptError, `connectFailure` as WmiFailure. A query of
// another class is refused with a WmiScriptError as WMI refuses it; reading a property or calling
// a method the class does not have throws WmiFailure, because only a programming fault does that.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/event_loop.h"
#include "platform/sim/sim_delayed_writes.h"
#include "platform/sim/sim_machine.h"
#include "windows/wmi.h"

namespace dimwell::sim {

// One ExecQuery call as the program made it.
struct WmiQueryCall {
  std::string wql;
};

// One WmiSetBrightness call as it reached a panel, at virtual time `time`.
struct WmiSetCall {
  uint64_t time = 0;
  std::string instanceName;
  int32_t timeout = 0;
  int32_t brightness = 0;
};

class SimWmi : public platform::Wmi {
 public:
  SimWmi(SimMachine& machine, platform::EventLoop& loop) : machine_(machine), loop_(loop) {}

  std::optional<platform::ServiceState> QueryServiceState(std::string_view service) override;
  std::unique_ptr<platform::WmiSession> Connect(std::string_view server,
                                                std::string_view nameSpace) override;

  // COM operations begun and not yet ended; stays above 0 only while a session is alive.
  int OpenSessions() const { return openSessions_; }
  int TotalSessions() const { return totalSessions_; }
  const std::vector<WmiQueryCall>& Queries() const { return queries_; }
  const std::vector<WmiSetCall>& SetCalls() const { return setCalls_; }
  // Forgets the queries and set calls seen so far, so that a long run keeps its memory.
  void ClearCalls() {
    queries_.clear();
    setCalls_.clear();
  }

  // Writes every brightness set that is visible by now into the machine's panels.
  void Settle();

 private:
  friend class SimWmiSession;
  friend class SimWmiEnum;
  friend class SimWmiObject;

  // Records the call and applies the value after the panel's latency; returns what the method
  // returns or throws the panel's invocation error.
  Variant SetBrightness(size_t panel, int32_t timeout, int32_t brightness);

  SimMachine& machine_;
  platform::EventLoop& loop_;
  int openSessions_ = 0;
  int totalSessions_ = 0;
  std::vector<WmiQueryCall> queries_;
  std::vector<WmiSetCall> setCalls_;
  DelayedWrites<size_t, int32_t> pendingBrightness_;
};

}  // namespace dimwell::sim
