// The few calls the program makes into libddcutil, behind an interface so that tests can stand in
// for the monitors.
//
// Contract:
//  - Every call returns a status: 0 for success, otherwise a negative errno value or one of
//    ddcutil's own codes (-3001 and below, see ddcutil_status_codes.h). Out parameters are only
//    written on success.
//  - Displays() lists what ddcutil detected, including displays it cannot talk to (no DDC/CI, a
//    laptop panel). The first call probes every I2C bus and is slow; later calls give the same
//    list, and its references stay valid, until Redetect().
//  - Redetect() probes every bus again, for monitors plugged in or out since. It closes every open
//    display itself: every reference and every handle given before it is invalid from then on, and
//    must be neither used nor closed.
//  - A display is opened once and used through its handle until closed; each call on a handle is
//    one DDC/CI transaction (with ddcutil's own retries) and blocks for it.
//  - Calls are made from one thread at a time: detection at start-up on the loop's thread, the
//    monitors' calls and later detections on their one shared worker. What the library keeps per
//    thread (the sleep multiplier) is given again on the thread that calls.
//  - The library prints nothing to the terminal: what it writes is kept for TakeOutput().
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dimwell::linux_platform {

using DdcStatus = int;
// ddcutil's opaque reference to a detected display, and to an open one.
using DdcDisplayRef = void*;
using DdcDisplayHandle = void*;

inline constexpr DdcStatus kDdcOk = 0;

struct DdcDisplay {
  DdcDisplayRef ref = nullptr;
  std::optional<int> i2cBus{};  // N of /dev/i2c-N; unset for a display reached otherwise (USB)
  std::vector<uint8_t> edid{};  // the EDID's base block as ddcutil read it
  std::string modelName{};      // the EDID's model name, possibly empty
  // Whether the display answered DDC/CI when it was detected. A monitor with DDC/CI switched off
  // (or nothing at address 0x37) and a laptop panel are listed too, but any call on them fails.
  bool answersDdc = true;
};

// A continuous feature's value and its maximum, as the monitor reports them.
struct DdcFeatureValue {
  uint16_t current = 0;
  uint16_t maximum = 0;
};

class DdcApi {
 public:
  virtual ~DdcApi() = default;

  virtual DdcStatus Displays(std::vector<DdcDisplay>& displays) = 0;
  virtual DdcStatus Redetect() = 0;
  virtual DdcStatus Open(DdcDisplayRef display, DdcDisplayHandle& handle) = 0;
  virtual DdcStatus Close(DdcDisplayHandle handle) = 0;
  virtual DdcStatus GetFeature(DdcDisplayHandle handle, uint8_t code, DdcFeatureValue& value) = 0;
  // Sends the value without reading it back.
  virtual DdcStatus SetFeature(DdcDisplayHandle handle, uint8_t code, uint16_t value) = 0;
  // The monitor's capabilities string as it sent it.
  virtual DdcStatus Capabilities(DdcDisplayHandle handle, std::string& capabilities) = 0;
  // Opens /dev/i2c-<bus> for reading and writing, as ddcutil would, and closes it again: tells why
  // ddcutil found no display on a bus that carries one (-EACCES: the user may not use it).
  virtual DdcStatus ProbeBus(int bus) = 0;
  // The factor on the library's protocol waits (between a request and the read of its reply, and
  // after each exchange) for the calls that follow; 1 is the protocol's own timing.
  virtual void SetSleepMultiplier(double multiplier) = 0;
  // What the library printed since this was last asked, its own start included: text that would
  // otherwise have gone to stdout and stderr. Empty when it printed nothing.
  virtual std::string TakeOutput() = 0;
};

}  // namespace dimwell::linux_platform
