// An external monitor dimmed over DDC/CI through libddcutil (ddc_api.h), on the I2C bus of its
// DRM connector; and what the monitors share of libddcutil.
//
// ddcutil's display list is read at the first call that needs it (detection probes every bus and
// takes seconds), and read afresh at the first call after a detection of the screens during the
// run: a monitor plugged in since is on no list of before. A monitor's display is opened at its
// first DDC/CI call and kept open; an errno failure of the bus closes it, so the next call opens it
// afresh, and so does a new list, for which libddcutil has closed every display. A bus the user
// may not open (its calls fail with EACCES), or one without its device file because the kernel
// module i2c-dev is not loaded (ENOENT), is reported through the backend's logger once per
// monitor, with the cure. A monitor that ddcutil found not answering DDC/CI at detection is
// neither opened nor asked (its calls fail as an invalid display), and is reported once as well.
// A laptop panel speaks no DDC/CI: its calls fail as an invalid display without a bus touched.
//
// What libddcutil prints (its start-up lines included) goes to the logger, a line each starting
// "libddcutil: ", after the call that printed it.
//
// A monitor whose every reply came as DDC/CI's null message was read before it had its answer
// ready: libddcutil's waits, fixed at the protocol's timing, are too short for it. Its waits are
// doubled from the next call on (up to eight times the protocol's), with a line in the log; the
// failed call counts as failed, and the program sends again at its next tick anyway.
//
// As a Screen, the monitor counts in its own unit, 0 to the maximum it reports (feature 0x10,
// brightness); a value beyond DDC/CI's 16 bits is refused unsent. Its failures are logged with the
// device number of its record and the text of the status (an errno value, or one of ddcutil's
// codes through the system's error texts, ddc_error_text.h):
//   "] ERROR!  Could not read brightness from device #<n>: <text>"
//   "] ERROR!  Device #<n> failed to set monitor brightness: <text>"
// A monitor has no second look: LookAgain repeats the value read.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/service_log.h"
#include "devices/screen.h"
#include "platform/linux/ddc/ddc_api.h"
#include "platform/linux/identity/drm_connectors.h"

namespace dimwell::linux_platform {

// The worker the monitors share with discovery during the run: libddcutil takes one call at a time.
inline constexpr std::string_view kDdcWorkerLane = "libddcutil";

// Takes one line for the user about the DDC/CI backend.
using DdcLogger = std::function<void(std::string_view line)>;

// A monitor's hold on its open display: good until libddcutil detects the displays again, or the
// library closes them all.
struct DdcHold {
  DdcDisplayHandle handle = nullptr;
  uint64_t detection = 0;  // the library's detection it was opened in
};

// libddcutil as the monitors share it: one display list, and one sleep multiplier, which the
// library keeps per thread. Detection at start-up calls it on the loop's thread, the monitors'
// later calls and later detections on their shared worker.
class DdcLibrary {
 public:
  DdcLibrary(DdcApi& api, DdcLogger logger) : api_(api), logger_(std::move(logger)) {}

  DdcApi& Api() { return api_; }
  void Log(std::string_view line) const { logger_(line); }
  // Reads ddcutil's display list, at the first call that succeeds and at the first after
  // ForgetDisplays(), which detects the displays again.
  DdcStatus Detect();
  // The displays may have changed: the next Detect() has libddcutil probe the buses again, which
  // closes every display and leaves every hold given before invalid.
  void ForgetDisplays();
  // ddcutil's display on `i2cBus`, or else with the EDID `edid` starts with; null when ddcutil
  // lists none. Needs the list detected.
  const DdcDisplay* DisplayOf(std::optional<int> i2cBus, const std::vector<uint8_t>& edid) const;
  // Logs what libddcutil printed during the last calls, a line each.
  void ForwardLibraryOutput();
  // Gives libddcutil `multiplier` for the calling thread when that thread holds another one.
  void UseSleepMultiplier(double multiplier);
  // Opens `display`, or hands out the handle a monitor of the same display holds already:
  // libddcutil opens a display once at a time, and a discovery during the run makes a new monitor
  // while the old one still holds its display, until the old one is released after it.
  DdcStatus Open(DdcDisplayRef display, DdcHold& hold);
  // Whether `hold` leads to an open display: it was given by Open, and libddcutil has not detected
  // the displays since.
  bool Holds(const DdcHold& hold) const;
  // Gives back a hold of Open and empties it; the last monitor to hold a display closes it. A hold
  // from before the last detection is only emptied: libddcutil closed its display itself.
  void Release(DdcHold& hold);
  // Closes every open display on the calling thread and voids every hold given so far: the
  // monitors open theirs afresh at their next call, on the thread that makes it. libddcutil's lock
  // on an open display is the opening thread's, and a close or a redetection on another thread
  // leaves it locked for good (libddcutil 1.4 refuses to unlock it, and every later open fails).
  void CloseOpenDisplays();

 private:
  // Forgets the open displays, which are closed already, and voids every hold given so far.
  void VoidHolds();

  DdcApi& api_;
  DdcLogger logger_;
  std::optional<std::vector<DdcDisplay>> displays_;
  // The list read is of before a change of the screens: the buses are probed again before use.
  bool redetect_ = false;
  // Counts libddcutil's detections during the run, and the closings of every display; a hold of
  // an earlier count is void.
  uint64_t detection_ = 0;
  // The displays open, each with the number of monitors that hold it.
  struct OpenDisplay {
    DdcDisplayRef display;
    DdcDisplayHandle handle;
    int holders;
  };
  std::vector<OpenDisplay> open_;
  // The multiplier last given, and the thread it was given on: at first the library's default, 1,
  // on the thread that makes the library.
  double sleepMultiplier_ = 1.0;
  std::thread::id sleepMultiplierThread_ = std::this_thread::get_id();
};

class DdcMonitor final : public Screen {
 public:
  // The monitor of `connector`; `log` takes its error lines as a screen.
  DdcMonitor(std::shared_ptr<DdcLibrary> library, const DrmConnector& connector, ServiceLog& log);
  ~DdcMonitor() override;
  DdcMonitor(const DdcMonitor&) = delete;
  DdcMonitor& operator=(const DdcMonitor&) = delete;

  // The number of the monitor's record, for its lines.
  void SetNumber(int32_t number) { number_ = number; }

  ScreenKind Kind() const override { return ScreenKind::ExternalMonitor; }
  bool Write(int32_t value) override;
  bool Read(const Judge& judge) override;
  // libddcutil takes its calls from one thread at a time: every monitor's calls share one worker.
  std::string_view WorkerLane() const override { return kDdcWorkerLane; }

  // The calls themselves, for discovery: a status each, logged by nobody but the backend's own
  // lines above.
  DdcStatus ReadBrightness(DdcFeatureValue& value);
  DdcStatus WriteBrightness(int64_t value);
  // The capabilities string as the monitor sent it; empty when it has none.
  DdcStatus ReadCapabilities(std::string& capabilities);

  const std::string& Connector() const { return connector_; }

 private:
  // Opens the display, detecting the displays first if need be.
  DdcStatus Open();
  // The display open and libddcutil at the monitor's timing, or why not.
  DdcStatus Reach();
  // Tells the user, once, how to make a bus usable that the user may not open or that has no
  // device file; other failures are the calls' to report.
  void ReportBusProblem(DdcStatus status);
  // Forwards the library's output; after an errno failure closes the display.
  DdcStatus Track(DdcStatus status);
  // The text of a failed status, as the system gives it.
  std::string ErrorText(DdcStatus status) const;

  std::shared_ptr<DdcLibrary> library_;
  std::string connector_;
  bool builtIn_;
  std::optional<int> i2cBus_;
  std::vector<uint8_t> edid_;
  ServiceLog& log_;
  int32_t number_ = 0;
  DdcHold open_;
  bool busReported_ = false;
  // ddcutil lists its display as one that gave no DDC/CI answer at detection.
  bool silent_ = false;
  // The factor on libddcutil's protocol waits for this monitor: raised while it answers too late.
  double sleepMultiplier_ = 1.0;
};

}  // namespace dimwell::linux_platform
