#include "platform/linux/ddc/linux_monitor_config.h"

#include <ddcutil_status_codes.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

#include "platform/linux/identity/edid.h"

namespace dimwell::linux_platform {
namespace {

constexpr uint8_t kBrightnessFeature = 0x10;
// DDC/CI carries a feature value in 16 bits.
constexpr uint32_t kMaxFeatureValue = 0xFFFF;
// A connector shows one screen, so a desktop monitor has exactly one physical monitor.
constexpr uint32_t kPhysicalPerScreen = 1;
// Windows' name for a monitor whose driver gives none, which the program knows.
constexpr std::string_view kGenericDescription = "Generic PnP Monitor";
// The device interface class of monitors, which ends a monitor's interface name on Windows.
constexpr std::string_view kMonitorInterfaceClass = "{e6f07b5f-ee97-4a90-b076-33f57bf4eaa7}";

// A slow monitor's waits go up to this factor on the protocol's, 400 ms between a request and its
// reply: beyond that a monitor is taken as one that does not answer.
constexpr double kMaxSleepMultiplier = 8.0;
constexpr double kSleepMultiplierStep = 2.0;

// Starts each line libddcutil printed, in the service log.
constexpr std::string_view kLibraryLinePrefix = "libddcutil: ";

// Failures below ddcutil's own codes are errno values of the system calls on the bus.
bool IsErrno(DdcStatus status) {
  return status < 0 && status > -RCRANGE_DDC_START;
}

}  // namespace

LinuxMonitorConfig::LinuxMonitorConfig(DdcApi& api, std::filesystem::path sysRoot, DdcLogger logger)
    : api_(api), sysRoot_(std::move(sysRoot)), logger_(std::move(logger)) {}

LinuxMonitorConfig::~LinuxMonitorConfig() {
  // The process is ending: a display that fails to close has nothing left to be told.
  for (const Physical& physical : physical_) {
    if (physical.open != nullptr) api_.Close(physical.open);
  }
}

std::vector<platform::MonitorHandle> LinuxMonitorConfig::DesktopMonitors() {
  screens_.clear();
  std::vector<platform::MonitorHandle> handles;
  for (DrmConnector& connector : ListDrmConnectors(sysRoot_)) {
    if (!connector.connected) continue;
    std::optional<std::string> modelCode = EdidModelCode(connector.edid);
    if (!modelCode) {
      ReportLeftOut(connector);
      continue;
    }
    const platform::MonitorHandle handle =
        monitorHandles_.try_emplace(connector.name, monitorHandles_.size() + 1).first->second;
    screens_.push_back(
        {.handle = handle, .connector = std::move(connector), .modelCode = std::move(*modelCode)});
    handles.push_back(handle);
  }
  return handles;
}

bool LinuxMonitorConfig::CountPhysicalMonitors(platform::MonitorHandle monitor, uint32_t& count) {
  if (FindScreen(monitor) == nullptr) return Fail(DDCRC_INVALID_DISPLAY);
  count = kPhysicalPerScreen;
  return Succeed();
}

bool LinuxMonitorConfig::ListPhysicalMonitors(platform::MonitorHandle monitor, uint32_t count,
                                              std::vector<platform::PhysicalMonitor>& monitors) {
  const Screen* screen = FindScreen(monitor);
  if (screen == nullptr) return Fail(DDCRC_INVALID_DISPLAY);
  if (count != kPhysicalPerScreen) return Fail(DDCRC_ARG);
  const platform::PhysicalMonitorHandle id = PhysicalFor(*screen);
  const Physical& physical = physical_[id - 1];
  // The description only names the monitor: without ddcutil's model name (a panel, which is not
  // worth a detection, or a monitor ddcutil does not list) the generic one serves, and a failed
  // detection is reported by the first DDC/CI call, which needs it.
  const DdcDisplay* display =
      physical.builtIn || Detect() != kDdcOk ? nullptr : DisplayOf(physical);
  const std::string description = display != nullptr && !display->modelName.empty()
                                      ? display->modelName
                                      : std::string(kGenericDescription);
  monitors = {{.handle = id, .description = description}};
  return Succeed();
}

bool LinuxMonitorConfig::ReadBrightness(platform::PhysicalMonitorHandle monitor, uint32_t& minimum,
                                        uint32_t& current, uint32_t& maximum) {
  Physical* physical = Reach(monitor);
  DdcFeatureValue value;
  if (physical == nullptr ||
      !Track(*physical, api_.GetFeature(physical->open, kBrightnessFeature, value))) {
    return false;
  }
  minimum = 0;
  current = value.current;
  maximum = value.maximum;
  return true;
}

bool LinuxMonitorConfig::WriteBrightness(platform::PhysicalMonitorHandle monitor,
                                         uint32_t brightness) {
  Physical* physical = Reach(monitor);
  if (physical == nullptr) return false;
  if (brightness > kMaxFeatureValue) return Fail(DDCRC_ARG);
  return Track(*physical, api_.SetFeature(physical->open, kBrightnessFeature,
                                          static_cast<uint16_t>(brightness)));
}

bool LinuxMonitorConfig::CapabilitiesLength(platform::PhysicalMonitorHandle monitor,
                                            uint32_t& length) {
  Physical* physical = Reach(monitor);
  std::string capabilities;
  if (physical == nullptr || !Track(*physical, api_.Capabilities(physical->open, capabilities))) {
    return false;
  }
  // The length counts the terminating zero; a monitor without capabilities reports none at all.
  length = capabilities.empty() ? 0 : static_cast<uint32_t>(capabilities.size() + 1);
  return true;
}

bool LinuxMonitorConfig::ReadCapabilities(platform::PhysicalMonitorHandle monitor,
                                          std::string& buffer, uint32_t length) {
  Physical* physical = Reach(monitor);
  std::string capabilities;
  if (physical == nullptr || !Track(*physical, api_.Capabilities(physical->open, capabilities))) {
    return false;
  }
  if (length <= capabilities.size()) return Fail(DDCRC_ARG);
  buffer.assign(length, '\0');
  buffer.replace(0, capabilities.size(), capabilities);
  return true;
}

bool LinuxMonitorConfig::OutputDeviceName(platform::MonitorHandle monitor,
                                          std::string& deviceName) {
  const Screen* screen = FindScreen(monitor);
  if (screen == nullptr) return Fail(DDCRC_INVALID_DISPLAY);
  deviceName = screen->connector.name;
  return Succeed();
}

bool LinuxMonitorConfig::OutputDisplayDevice(std::string_view outputName, uint32_t index,
                                             platform::DisplayDevice& device) {
  // A connector holds one screen; the end of an enumeration is no error, so LastError stays.
  const Screen* screen = FindScreen(outputName);
  if (screen == nullptr || index >= kPhysicalPerScreen) return false;
  device = {.deviceId = "\\\\?\\DISPLAY#" + screen->modelCode + "#" + screen->connector.name + "#" +
                        std::string(kMonitorInterfaceClass),
            .active = true,
            .mirroring = false};
  return Succeed();
}

const LinuxMonitorConfig::Screen* LinuxMonitorConfig::FindScreen(platform::MonitorHandle monitor) {
  const auto found = std::find_if(screens_.begin(), screens_.end(),
                                  [&](const Screen& screen) { return screen.handle == monitor; });
  return found == screens_.end() ? nullptr : &*found;
}

const LinuxMonitorConfig::Screen* LinuxMonitorConfig::FindScreen(std::string_view connector) {
  const auto found = std::find_if(screens_.begin(), screens_.end(), [&](const Screen& screen) {
    return screen.connector.name == connector;
  });
  return found == screens_.end() ? nullptr : &*found;
}

platform::PhysicalMonitorHandle LinuxMonitorConfig::PhysicalFor(const Screen& screen) {
  const auto known = std::find_if(physical_.begin(), physical_.end(), [&](const Physical& entry) {
    return entry.connector == screen.connector.name;
  });
  if (known == physical_.end()) {
    physical_.push_back({.connector = screen.connector.name,
                         .builtIn = screen.connector.BuiltIn(),
                         .i2cBus = screen.connector.i2cBus,
                         .edid = screen.connector.edid});
    return static_cast<platform::PhysicalMonitorHandle>(physical_.size());
  }
  return static_cast<platform::PhysicalMonitorHandle>(known - physical_.begin() + 1);
}

DdcStatus LinuxMonitorConfig::Detect() {
  if (displays_) return kDdcOk;
  std::vector<DdcDisplay> detected;
  const DdcStatus status = api_.Displays(detected);
  ForwardLibraryOutput();
  if (status == kDdcOk) displays_ = std::move(detected);
  return status;
}

const DdcDisplay* LinuxMonitorConfig::DisplayOf(const Physical& physical) const {
  auto found = std::find_if(displays_->begin(), displays_->end(), [&](const DdcDisplay& display) {
    return physical.i2cBus && display.i2cBus == physical.i2cBus;
  });
  // A display ddcutil reaches otherwise than over the connector's bus (USB) shows the same EDID.
  if (found == displays_->end()) {
    found = std::find_if(displays_->begin(), displays_->end(), [&](const DdcDisplay& display) {
      return !display.edid.empty() && physical.edid.size() >= display.edid.size() &&
             std::equal(display.edid.begin(), display.edid.end(), physical.edid.begin());
    });
  }
  return found == displays_->end() ? nullptr : &*found;
}

DdcStatus LinuxMonitorConfig::Open(Physical& physical) {
  if (const DdcStatus detected = Detect(); detected != kDdcOk) return detected;
  if (const DdcDisplay* display = DisplayOf(physical)) {
    // Every call would fail on the bus; ddcutil has tried already.
    if (!display->answersDdc) {
      physical.silent = true;
      return DDCRC_INVALID_DISPLAY;
    }
    const DdcStatus opened = api_.Open(display->ref, physical.open);
    ForwardLibraryOutput();
    return opened;
  }
  // ddcutil leaves out a bus it cannot open, so the bus itself tells why no display is there.
  if (physical.i2cBus) {
    if (const DdcStatus probed = api_.ProbeBus(*physical.i2cBus); probed != kDdcOk) return probed;
  }
  return DDCRC_INVALID_DISPLAY;
}

LinuxMonitorConfig::Physical* LinuxMonitorConfig::Reach(platform::PhysicalMonitorHandle id) {
  if (id == 0 || id > physical_.size()) {
    Fail(DDCRC_INVALID_DISPLAY);
    return nullptr;
  }
  Physical& physical = physical_[id - 1];
  if (physical.open != nullptr) {
    UseSleepMultiplier(physical);
    return &physical;
  }
  // A laptop panel speaks no DDC/CI; the backlight dims it.
  const DdcStatus status = physical.builtIn ? DDCRC_INVALID_DISPLAY : Open(physical);
  if (status != kDdcOk) {
    ReportBusProblem(physical, status);
    Fail(status);
    return nullptr;
  }
  UseSleepMultiplier(physical);
  return &physical;
}

void LinuxMonitorConfig::ReportLeftOut(const DrmConnector& connector) {
  if (!leftOutReported_.insert(connector.name).second) return;
  const std::string why = connector.edid.empty() ? "the screen gives no EDID"
                                                 : "its " + std::to_string(connector.edid.size()) +
                                                       " bytes of EDID are no EDID 1.x base block";
  logger_("Screen on " + connector.name + " left out: " + why);
}

void LinuxMonitorConfig::ReportBusProblem(Physical& physical, DdcStatus status) {
  if (physical.busReported || !physical.i2cBus) return;
  const std::string device = "/dev/i2c-" + std::to_string(*physical.i2cBus);
  const std::string monitor = " for DDC/CI with the monitor on " + physical.connector;
  if (physical.silent) {
    logger_("No DDC/CI answer on " + device + " from the monitor on " + physical.connector +
            ": DDC/CI may be switched off in the monitor's own menu");
  } else if (status == -EACCES) {
    logger_("No access to " + device + monitor +
            ": the udev rule installed with Dimwell, or membership of group i2c, grants it");
  } else if (status == -ENOENT) {
    logger_("No " + device + monitor +
            ": it appears when the kernel module i2c-dev is loaded, which Dimwell's package "
            "does at boot");
  } else {
    return;
  }
  physical.busReported = true;
}

void LinuxMonitorConfig::ForwardLibraryOutput() {
  const std::string output = api_.TakeOutput();
  std::string_view rest = output;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
      line.remove_suffix(1);
    if (!line.empty()) logger_(std::string(kLibraryLinePrefix) + std::string(line));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
}

void LinuxMonitorConfig::UseSleepMultiplier(const Physical& physical) {
  if (physical.sleepMultiplier == sleepMultiplier_) return;
  api_.SetSleepMultiplier(physical.sleepMultiplier);
  sleepMultiplier_ = physical.sleepMultiplier;
}

bool LinuxMonitorConfig::Track(Physical& physical, DdcStatus status) {
  ForwardLibraryOutput();
  if (status == kDdcOk) return Succeed();
  if (status == DDCRC_ALL_RESPONSES_NULL && physical.sleepMultiplier < kMaxSleepMultiplier) {
    physical.sleepMultiplier *= kSleepMultiplierStep;
    logger_("The monitor on " + physical.connector +
            " answers later than DDC/CI's timing: libddcutil waits " +
            std::to_string(static_cast<int>(physical.sleepMultiplier)) +
            " times as long for it from now on");
  }
  if (IsErrno(status)) {
    // The display is opened afresh at the next call; the call's own failure is what counts here.
    api_.Close(physical.open);
    physical.open = nullptr;
  }
  return Fail(status);
}

bool LinuxMonitorConfig::Fail(DdcStatus status) {
  lastError_ = static_cast<uint32_t>(-status);
  return false;
}

bool LinuxMonitorConfig::Succeed() {
  lastError_ = 0;
  return true;
}

}  // namespace dimwell::linux_platform
