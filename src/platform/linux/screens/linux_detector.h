// The Linux detector: the laptop panels of the kernel's backlight class, then the screens of the
// DRM connectors, read over DDC/CI through libddcutil.
//
// Detection runs in the two steps the program has always named in its log:
//  - "GetDevices": the backlight panels (backlight_panels.h), one record each, numbered in their
//    order, named "<maker> <product code>" of their model code. While the backlight class cannot
//    be listed the step logs "] ERROR!  The kernel lists no backlight devices: <class's path>:
//    <error>". Every panel is read for its percent (percent_scale.h) and its levels; a panel that
//    cannot be read logs "] Backlight <device>: could not read its brightness: <why>" and ends the
//    step, so that no panel of this start is dimmed through its backlight. Otherwise every panel
//    becomes an internal screen (a BacklightPanelScreen).
//  - "GetExternalMonitors": the desktop's screens, i.e. the connected connectors in name order
//    whose screen names itself in its EDID (one without a usable EDID is left out with a line
//    through the backend's logger, once per connector). The screen of an internal panel's
//    connector is the panel: it becomes active, and DDC/CI never asks it. Any other is read over
//    DDC/CI (a DdcMonitor; a failed read is tried once more at once): one that cannot be read is
//    left out with "] ERROR!  Error while getting current brightness from physmon <v>/0: <text>",
//    <v> its position among the desktop's screens. One that answers gets a record (numbered after
//    the panels, named by its model code), active, in its own range 0..maximum, and, when models
//    are asked for, named by its capabilities' model name; the capabilities' failures are logged
//    as "] ERROR!  Error while getting VCP data size from physmon <v>/0: <text>" and "] ERROR!  No
//    VCP data received from physmon <v>/0: <text>".
//
// A record's key is the screen's identity (screen_identity.h), so a panel and the screen of its
// connector meet in one record. Besides the program's fields a record holds the platform's facts
// for the dump: "connector" (card1-DP-1) and "edid" (the model code its EDID gives) where there
// are such, "backlight" (intel_backlight) for a panel, "i2c" (N of /dev/i2c-N) for a monitor.
//
// The screens share libddcutil's display list and logind's client with the detector, and may
// outlive it. Each detection after the first has libddcutil probe the buses again (when a monitor
// is asked at all), which invalidates every display the screens of before hold: they open theirs
// afresh at their next call (ddc_monitor.h). A monitor's display is shared by the screens of two
// detections until the older one goes. A detection closes the displays it opened before it
// returns, on its own thread, as libddcutil wants: the screens open theirs at their first call,
// on their worker. The backend's own lines (the DDC/CI bus, libddcutil's output) go to its logger;
// the program's lines go to the context's service log.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "devices/screen_detector.h"
#include "platform/linux/backlight/backlight_writer.h"
#include "platform/linux/backlight/login1_client.h"
#include "platform/linux/ddc/ddc_api.h"
#include "platform/linux/identity/drm_connectors.h"
#include "platform/linux/screens/ddc_monitor.h"

namespace dimwell::linux_platform {

struct LinuxDetectorOptions {
  std::filesystem::path sysRoot = std::filesystem::path(kSysRoot);
  std::optional<std::string> busAddress = std::nullopt;  // logind's bus: the system bus when unset
  WritePath writePath = WritePath::FileFirst;
};

class LinuxDetector final : public ScreenDetector {
 public:
  LinuxDetector(DdcApi& ddc, DdcLogger logger, LinuxDetectorOptions options = {});

  ScreensByKey Detect(const Context& ctx, bool identifyModels, const StepRunner& runStep) override;
  // libddcutil keeps its state per thread and takes one call at a time: discovery asks it on the
  // monitors' own worker.
  std::string_view WorkerLane() const override { return kDdcWorkerLane; }

 private:
  void DetectPanels(const Context& ctx, ScreensByKey& screens);
  void DetectMonitors(const Context& ctx, bool identifyModels, ScreensByKey& screens);
  // Tells, once per connector, why a connected screen is left out.
  void ReportLeftOut(const DrmConnector& connector);

  LinuxDetectorOptions options_;
  std::shared_ptr<Login1Client> login1_;
  std::shared_ptr<DdcLibrary> ddc_;
  std::set<std::string, std::less<>> leftOutReported_;
};

}  // namespace dimwell::linux_platform
