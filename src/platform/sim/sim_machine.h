// A simulated PC described as data: the screens WMI knows, the desktop monitors with their
// physical monitors over DDC/CI, and the faults and latencies they show. Tests and the demo build
// one of these and hand it to SimWmi and SimMonitorConfig.
//
// Every member has an initialiser, so that a machine can be written with designated initialisers
// that name only what differs from the defaults.
//
// Time is the virtual time of the SimEventLoop: a DDC/CI or WMI value written becomes visible to
// reads only `latencyMs` later, and a device call keeps the calling thread asleep for its
// `callMs` while the device answers.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/event_loop.h"

namespace dimwell::sim {

// How long one device call blocks the thread that makes it: a DDC/CI transaction or a WMI method
// waits for the hardware, and the thread takes no messages meanwhile (no low-level mouse hook
// runs). 0 answers at once.
struct CallCosts {
  uint32_t readMs = 0;   // reading a monitor's brightness; reading CurrentBrightness
  uint32_t writeMs = 0;  // writing a monitor's brightness; the WmiSetBrightness method
};

// The thread sits in a device call for `ms`. A call that costs nothing does not sleep at all, so
// that the demo on a real event loop does not give up its time slice for it.
inline void SpendCallTime(platform::EventLoop& loop, uint32_t ms) {
  if (ms > 0) loop.Sleep(ms);
}

// A screen that WMI lists (WmiMonitorID), typically a laptop panel.
struct SimPanel {
  std::string instanceName{};                // e.g. "DISPLAY\\ABC1234\\4&1a2b3c&0&UID4353_0"
  std::vector<uint16_t> manufacturerName{};  // character codes, zero padded as WMI delivers them
  std::vector<uint16_t> userFriendlyName{};
  std::vector<uint16_t> productCodeId{};
  std::optional<int32_t> userFriendlyNameLength{};  // nullopt: the property is null
  bool brightnessClass = true;  // listed by WmiMonitorBrightness (false for external monitors)
  bool methodsClass = true;     // listed by WmiMonitorBrightnessMethods
  int32_t brightness = 50;      // CurrentBrightness
  std::optional<std::vector<int32_t>> levels{};  // Level; nullopt: null
  // Result of WmiSetBrightness: nullopt = no value (success), 0 = success, other = refused.
  std::optional<int32_t> setResult{};
  // A scripting error description thrown when WmiSetBrightness is invoked, if set.
  std::optional<std::string> invokeError{};
  uint32_t latencyMs = 0;  // a new brightness becomes visible to reads this much later
  CallCosts callMs{};
  bool unplugged = false;  // listed by no class, as a screen that was disconnected
};

// A physical monitor behind a desktop monitor, driven over DDC/CI.
struct SimPhysicalMonitor {
  uint32_t handle = 0;  // physical monitor handle; unique within the machine
  uint32_t minimum = 0;
  uint32_t current = 50;
  uint32_t maximum = 100;
  std::string capabilities{};  // "" with capabilitiesLength 0 means: no capabilities reported
  uint32_t latencyMs = 0;      // a value set becomes visible to reads this much later
  CallCosts callMs{};
  bool unplugged = false;  // every DDC/CI call fails with kErrorGraphicsInvalidPhysicalMonitor
  // Error codes for individual operations; 0 = the operation works.
  uint32_t getBrightnessError = 0;
  uint32_t getBrightnessFailures = 0;  // fail only this many reads, then work (0 = per error)
  uint32_t setBrightnessError = 0;
  uint32_t capabilitiesLengthError = 0;
  uint32_t capabilitiesError = 0;
  bool ignoreSet = false;  // acknowledges a set but keeps its value (buttons, missed command)
};

struct SimDisplayDevice {
  std::string deviceId{};  // e.g. "\\\\?\\DISPLAY#ABC1234#5&1a2b3c4d&0&UID4352#{e6f07b5f-...}"
  bool active = true;
  bool mirroring = false;
};

// A display monitor of the desktop.
struct SimDesktopMonitor {
  uintptr_t handle = 0;         // unique within the machine
  std::string adapterDevice{};  // the adapter output's device name, e.g. "\\\\.\\DISPLAY1"
  std::vector<SimDisplayDevice> displayDevices{};  // the devices attached to that output
  std::vector<SimPhysicalMonitor> physical{};
  uint32_t countError = 0;     // counting the physical monitors fails with this code
  uint32_t physicalError = 0;  // listing them fails with this code
  uint32_t infoError = 0;      // asking for the output's device name fails with this code
};

struct SimMachine {
  bool wmiServiceRunning = true;
  // A scripting error description thrown by ExecQuery for a query of the given class (e.g.
  // "WmiMonitorBrightness", which leaves WmiMonitorBrightnessMethods alone), for tests of the WMI
  // failure paths.
  std::map<std::string, std::string> queryErrors{};
  std::optional<std::string> connectError{};
  // A failure that is no scripting error (e.g. the locator cannot be created): Connect throws
  // WmiFailure with this text.
  std::optional<std::string> connectFailure{};
  std::vector<SimPanel> panels{};
  std::vector<SimDesktopMonitor> desktop{};
};

inline constexpr uint32_t kErrorGraphicsInvalidPhysicalMonitor = 0xC026258C;
inline constexpr uint32_t kErrorGraphicsDdcciInvalidData = 0xC0262585;

}  // namespace dimwell::sim
