#include "platform/linux/screens/linux_detector.h"

#include <algorithm>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "devices/capabilities_model.h"
#include "devices/device_table.h"
#include "platform/linux/backlight/backlight_panels.h"
#include "platform/linux/backlight/percent_scale.h"
#include "platform/linux/identity/edid.h"
#include "platform/linux/screens/backlight_panel_screen.h"
#include "platform/linux/screens/screen_identity.h"

namespace dimwell::linux_platform {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kBacklightClass = "class/backlight";
// A panel whose range gives fewer levels than this (an on/off backlight) is dimmed over the whole
// percent range.
constexpr size_t kMinLevelsForOwnRange = 3;
// A DDC/CI read often fails while the monitor is busy, so a failed read is repeated once at once.
constexpr int kBrightnessReadAttempts = 2;
// A connector holds one screen: the physical monitor's index under its desktop monitor.
constexpr int kPhysicalIndex = 0;

// The platform's facts for the dump.
constexpr const char* kConnectorFact = "connector";
constexpr const char* kEdidFact = "edid";
constexpr const char* kBacklightFact = "backlight";
constexpr const char* kI2cFact = "i2c";

// A connected connector whose screen names itself in its EDID.
struct DesktopScreen {
  DrmConnector connector;
  std::string modelCode;
};

// "<maker> <product code>": the panels have no friendly name of their own.
std::string PanelName(const Context& ctx, const BacklightPanel& panel) {
  platform::SystemInfo& system = ctx.platform.system;
  return system.AnsiToUtf8(panel.Manufacturer()) + " " + system.AnsiToUtf8(panel.ProductCode());
}

void CreatePanelRecord(const Context& ctx, const BacklightPanel& panel, DeviceRecord record) {
  if (!panel.connector.empty()) record.SetPlatformFact(kConnectorFact, panel.connector);
  if (panel.modelFromEdid) record.SetPlatformFact(kEdidFact, panel.modelCode);
  record.SetPlatformFact(kBacklightFact, panel.name);
  record.SetNumber(ctx.state.Devices().Count());
  record.SetName(PanelName(ctx, panel));
  record.SetErrors(0);
  // A built-in panel once it has been read, below.
  record.SetKind(ScreenKind::ExternalMonitor);
  record.SetActive(false);
}

// The range is the percents, or the panel's own levels where its range is coarse enough to have
// levels of its own (percent_scale.h); "levels" lists them for the dump.
void StorePanelBrightness(const BacklightPanel& panel, int32_t percent, DeviceRecord record) {
  const std::vector<int32_t> levels = PercentLevels(panel.maxBrightness);
  const bool ownRange = levels.size() >= kMinLevelsForOwnRange;
  record.SetMin(ownRange ? levels.front() : kPercentMin);
  record.SetMax(ownRange ? levels.back() : kPercentMax);
  std::string text;
  for (int32_t level : levels)
    text += (text.empty() ? "" : "|") + std::to_string(level);
  record.SetLevels(text);
  if (ownRange) {
    for (int32_t level : levels)
      record.AddSupportedLevel(level);
  }
  record.SetBrightness(std::clamp(percent, record.Min(), record.Max()));
}

// The line of a failed DDC/CI step of discovery, with the monitor's position and the status's text.
void LogPhysmonFailure(const Context& ctx, std::string_view fixed, size_t position,
                       DdcStatus status) {
  ctx.log.Write(fixed, position, "/", kPhysicalIndex, ": ",
                ctx.log.SystemErrorText(static_cast<uint32_t>(-status)));
}

DdcStatus ReadWithRetry(DdcMonitor& monitor, DdcFeatureValue& value) {
  DdcStatus status = kDdcOk;
  for (int attempt = 0; attempt < kBrightnessReadAttempts; ++attempt) {
    status = monitor.ReadBrightness(value);
    if (status == kDdcOk) break;
  }
  return status;
}

// Names the monitor by its capabilities' model name where they have one, and keeps them for the
// dump; logs the step that failed instead.
void ReadCapabilities(const Context& ctx, DdcMonitor& monitor, size_t position,
                      DeviceRecord record) {
  std::string capabilities;
  if (const DdcStatus status = monitor.ReadCapabilities(capabilities); status != kDdcOk) {
    LogPhysmonFailure(ctx, "] ERROR!  Error while getting VCP data size from physmon ", position,
                      status);
    return;
  }
  if (capabilities.empty()) {
    LogPhysmonFailure(ctx, "] ERROR!  No VCP data received from physmon ", position, kDdcOk);
    return;
  }
  const std::string text = ctx.platform.system.AnsiToUtf8(
      std::string_view(capabilities).substr(0, capabilities.find('\0')));
  // A string without a model name says nothing about the name: the model code stays.
  const std::string model = ReadModelName(text, ctx.platform.locale);
  if (!model.empty()) record.SetName(model);
  record.SetVcp(text);
}

}  // namespace

LinuxDetector::LinuxDetector(DdcApi& ddc, DdcLogger logger, LinuxDetectorOptions options)
    : options_(std::move(options)),
      login1_(std::make_shared<Login1Client>(options_.busAddress)),
      ddc_(std::make_shared<DdcLibrary>(ddc, std::move(logger))) {}

ScreensByKey LinuxDetector::Detect(const Context& ctx, bool identifyModels,
                                   const StepRunner& runStep) {
  // A detection during the run follows a change of the screens: ddcutil's list of before may lack
  // a monitor plugged in since, or hold one unplugged.
  ddc_->ForgetDisplays();
  ScreensByKey screens;
  runStep("GetDevices", [&] { DetectPanels(ctx, screens); });
  runStep("GetExternalMonitors", [&] { DetectMonitors(ctx, identifyModels, screens); });
  // Start-up's detection runs on the loop's thread and the monitors' calls on their worker, where
  // a later detection has libddcutil close every display: a display stays open on no thread but
  // the one that will close it.
  ddc_->CloseOpenDisplays();
  return screens;
}

void LinuxDetector::DetectPanels(const Context& ctx, ScreensByKey& screens) {
  std::error_code error;
  const fs::directory_iterator backlightClass(options_.sysRoot / kBacklightClass, error);
  if (error) {
    ctx.log.Write("] ERROR!  The kernel lists no backlight devices: ",
                  (options_.sysRoot / kBacklightClass).string(), ": ", error.message());
    return;
  }
  const std::vector<BacklightPanel> panels = ListBacklightPanels(options_.sysRoot);
  Assoc& devices = ctx.state.Devices();
  std::vector<std::string> keys;
  for (const BacklightPanel& panel : panels) {
    keys.push_back(ScreenKey(ctx.platform.crypto, panel.modelCode, panel.instance));
    if (!devices.IsSet(keys.back()))
      CreatePanelRecord(ctx, panel, DeviceRecord(devices[keys.back()]));
  }
  // Every panel is read before any becomes a screen: one that cannot be read leaves the records
  // without a screen, as earlier versions left them.
  for (size_t i = 0; i < panels.size(); ++i) {
    std::string why;
    const std::optional<uint32_t> raw = ReadRawBrightness(panels[i], &why);
    if (!raw) {
      ctx.log.Write("] Backlight ", panels[i].name, ": could not read its brightness: ", why);
      return;
    }
    StorePanelBrightness(panels[i], PercentFromRaw(*raw, panels[i].maxBrightness),
                         DeviceRecord(devices[keys[i]]));
  }
  for (size_t i = 0; i < panels.size(); ++i) {
    DeviceRecord(devices[keys[i]]).SetKind(ScreenKind::BuiltInPanel);
    screens[keys[i]] =
        std::make_unique<BacklightPanelScreen>(panels[i], login1_, options_.writePath, ctx.log);
  }
}

void LinuxDetector::DetectMonitors(const Context& ctx, bool identifyModels, ScreensByKey& screens) {
  std::vector<DesktopScreen> desktop;
  for (DrmConnector& connector : ListDrmConnectors(options_.sysRoot)) {
    if (!connector.connected) continue;
    std::optional<std::string> modelCode = EdidModelCode(connector.edid);
    if (!modelCode) {
      ReportLeftOut(connector);
      continue;
    }
    desktop.push_back({std::move(connector), std::move(*modelCode)});
  }
  Assoc& devices = ctx.state.Devices();
  for (size_t v = 0; v < desktop.size(); ++v) {
    const DrmConnector& connector = desktop[v].connector;
    const std::string& modelCode = desktop[v].modelCode;
    auto monitor = std::make_unique<DdcMonitor>(ddc_, connector, ctx.log);
    // libddcutil's detection comes first, with its output, for every screen but a laptop's panel
    // (which is not worth a detection): earlier versions asked it for the monitor's description.
    if (!connector.BuiltIn()) ddc_->Detect();
    const std::string key = ScreenKey(ctx.platform.crypto, modelCode, connector.name);
    // An internal panel is dimmed through its backlight; DDC/CI is never asked about it.
    if (std::optional<DeviceRecord> known = FindDevice(ctx.state, key);
        known && known->Kind() == ScreenKind::BuiltInPanel) {
      known->SetActive(true);
      continue;
    }
    DdcFeatureValue value;
    if (const DdcStatus status = ReadWithRetry(*monitor, value); status != kDdcOk) {
      LogPhysmonFailure(ctx, "] ERROR!  Error while getting current brightness from physmon ", v,
                        status);
      continue;
    }
    DeviceRecord record = FindOrAddScreen(devices, key, modelCode);
    if (connector.i2cBus) record.SetPlatformFact(kI2cFact, *connector.i2cBus);
    // A current value beyond the monitor's maximum is taken as the maximum: the monitor stays
    // usable, and the next value sent brings it into its range.
    const uint16_t current = std::min(value.current, value.maximum);
    record.SetBrightness(current);
    record.SetMin(0);
    record.SetMax(value.maximum);
    if (current != value.current) LogOutOfRange(ctx.log, record, value.current);
    record.SetKind(ScreenKind::ExternalMonitor);
    record.SetActive(true);
    record.SetPlatformFact(kConnectorFact, connector.name);
    record.SetPlatformFact(kEdidFact, modelCode);
    monitor->SetNumber(record.Number());
    if (identifyModels) ReadCapabilities(ctx, *monitor, v, record);
    screens[key] = std::move(monitor);
  }
}

void LinuxDetector::ReportLeftOut(const DrmConnector& connector) {
  if (!leftOutReported_.insert(connector.name).second) return;
  const std::string why = connector.edid.empty() ? "the screen gives no EDID"
                                                 : "its " + std::to_string(connector.edid.size()) +
                                                       " bytes of EDID are no EDID 1.x base block";
  ddc_->Log("Screen on " + connector.name + " left out: " + why);
}

}  // namespace dimwell::linux_platform
