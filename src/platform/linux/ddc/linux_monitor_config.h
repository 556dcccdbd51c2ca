// The monitor configuration seam on Linux: the screens of the DRM connectors, and DDC/CI over their
// I2C buses through libddcutil.
//
// Desktop monitors are the connectors with a screen that names itself in its EDID, laptop panels
// included: monitor discovery is what marks the backlight's panel as present, so it must see the
// panel, although no DDC/CI request ever goes to one (its calls fail with DDCRC_INVALID_DISPLAY).
// Each has one physical monitor, and its single display device names it as Windows would:
// "\\?\DISPLAY#<model code>#<connector>#{monitor interface GUID}", with the connector's name
// (e.g. "card1-DP-1") as its output device name. Desktop monitor handles are kept per connector
// name and physical monitor ids per connector, so a screen keeps its numbers while the program
// runs; an id that was never handed out fails like an unknown display.
//
// A connected screen without a usable EDID is left out with a line through the logger saying why,
// once per connector.
//
// ddcutil's display list is read once, at the first call that needs it (detection probes every
// bus and takes seconds), and a display is opened at the first DDC/CI call for it and kept open;
// an errno failure of the bus closes it, so the next call opens it afresh. A bus the user may not
// open (its calls fail with EACCES), or one without its device file because the kernel module
// i2c-dev is not loaded (ENOENT), is reported through the logger once per monitor, with the cure.
// A monitor that ddcutil found not answering DDC/CI at detection is neither opened nor asked (its
// calls fail as an invalid display), and is reported once as well.
//
// What libddcutil prints (its start-up lines included) goes to the logger, a line each starting
// "libddcutil: ", after the call that printed it.
//
// A monitor whose every reply came as DDC/CI's null message was read before it had its answer
// ready: libddcutil's waits, fixed at the protocol's timing, are too short for it. Its waits are
// doubled from the next call on (up to eight times the protocol's), with a line in the log; the
// failed call counts as failed, and the program sends again at its next tick anyway.
//
// LastError() is a failed status as a positive number: an errno value or one of ddcutil's codes
// (ddc_error_text.h gives the text of those).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/ddc/ddc_api.h"
#include "platform/linux/identity/drm_connectors.h"
#include "platform/monitor_config.h"

namespace dimwell::linux_platform {

// Takes one line for the user about the DDC/CI backend.
using DdcLogger = std::function<void(std::string_view line)>;

class LinuxMonitorConfig final : public platform::MonitorConfig {
 public:
  LinuxMonitorConfig(DdcApi& api, std::filesystem::path sysRoot, DdcLogger logger);
  ~LinuxMonitorConfig() override;
  LinuxMonitorConfig(const LinuxMonitorConfig&) = delete;
  LinuxMonitorConfig& operator=(const LinuxMonitorConfig&) = delete;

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
  bool OutputDisplayDevice(std::string_view outputName, uint32_t index,
                           platform::DisplayDevice& device) override;
  uint32_t LastError() override { return lastError_; }

 private:
  // A connected connector whose screen has a model code, as the last DesktopMonitors() saw it.
  struct Screen {
    platform::MonitorHandle handle = 0;
    DrmConnector connector;
    std::string modelCode;
  };
  // A physical monitor: the screen of one connector, and its DDC/CI state.
  struct Physical {
    std::string connector;
    bool builtIn = false;
    std::optional<int> i2cBus;
    std::vector<uint8_t> edid;
    DdcDisplayHandle open = nullptr;
    bool busReported = false;
    // ddcutil lists its display as one that gave no DDC/CI answer at detection.
    bool silent = false;
    // The factor on libddcutil's protocol waits for this monitor: raised while it answers too late.
    double sleepMultiplier = 1.0;
  };

  const Screen* FindScreen(platform::MonitorHandle monitor);
  const Screen* FindScreen(std::string_view connector);
  platform::PhysicalMonitorHandle PhysicalFor(const Screen& screen);
  // Reads ddcutil's display list, at the first call that succeeds.
  DdcStatus Detect();
  // ddcutil's display on the physical monitor's bus, or else with its EDID; null when ddcutil
  // lists none. Needs the list detected.
  const DdcDisplay* DisplayOf(const Physical& physical) const;
  // Opens the physical monitor's display, detecting the displays first if need be.
  DdcStatus Open(Physical& physical);
  // The physical monitor behind an id with its display open; null, with LastError set, when it
  // cannot be reached.
  Physical* Reach(platform::PhysicalMonitorHandle id);
  // Tells, once per connector, why a connected screen is no desktop monitor.
  void ReportLeftOut(const DrmConnector& connector);
  // Tells the user, once per monitor, how to make a bus usable that the user may not open or
  // that has no device file; other failures are the calls' to report.
  void ReportBusProblem(Physical& physical, DdcStatus status);
  // Logs what libddcutil printed during the last calls, a line each.
  void ForwardLibraryOutput();
  // Keeps a call's status as LastError; closes the display after an errno failure.
  bool Track(Physical& physical, DdcStatus status);
  // Gives libddcutil the monitor's sleep multiplier before a call on it.
  void UseSleepMultiplier(const Physical& physical);
  bool Fail(DdcStatus status);
  bool Succeed();

  DdcApi& api_;
  std::filesystem::path sysRoot_;
  DdcLogger logger_;
  std::vector<Screen> screens_;
  std::map<std::string, platform::MonitorHandle, std::less<>> monitorHandles_;
  // Id n stands for physical_[n - 1].
  std::vector<Physical> physical_;
  std::optional<std::vector<DdcDisplay>> displays_;
  std::set<std::string, std::less<>> leftOutReported_;
  uint32_t lastError_ = 0;
  // The multiplier libddcutil was last given (it keeps one for the thread, not per display).
  double sleepMultiplier_ = 1.0;
};

}  // namespace dimwell::linux_platform
