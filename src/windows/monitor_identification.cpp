// Monitor identification: the PNP path and model code of a physical monitor, taken from the device
// interface name the desktop reports for it, so that a monitor WMI described finds its record.
#include <optional>

#include "core/str_utils.h"
#include "windows/discovery.h"

namespace dimwell {

namespace {

// An interface name reads \\?\DISPLAY#<model code>#<instance>#{<class GUID>}; with "#" turned into
// backslashes the PNP path follows this separator.
constexpr std::string_view kDisplaySeparator = "\\DISPLAY\\";
constexpr std::string_view kBackslash = "\\";

struct MonitorId {
  std::string modelCode;
  std::string instance;
};

std::optional<MonitorId> ParseDeviceInterfaceName(const WindowsSeams& seams,
                                                  std::string_view deviceId) {
  const std::string path =
      ReplaceText(deviceId, "#", kBackslash, rfReplaceAll | rfIgnoreCase, seams.locale);
  const std::vector<std::string> halves = SplitText(path, kDisplaySeparator);
  if (halves.size() != 2) return std::nullopt;
  const std::vector<std::string> parts = SplitText(halves[1], kBackslash);
  if (parts.size() < 2) return std::nullopt;
  return MonitorId{parts[0], parts[1]};
}

// Physical monitor `i` of `hmon` is the first active device that is no mirroring driver, counting
// from index `i` among the devices of the monitor's adapter output.
std::optional<MonitorId> IdentifyMonitor(const Context& ctx, const WindowsSeams& seams,
                                         platform::MonitorHandle hmon, uint32_t i) {
  platform::MonitorConfig& monitors = seams.monitors;
  std::string adapterDevice;
  if (!monitors.OutputDeviceName(hmon, adapterDevice)) {
    ctx.log.Write("] ERROR!  Error while getting device PNP name: ",
                  ctx.log.SystemErrorText(monitors.LastError()));
    return std::nullopt;
  }
  platform::DisplayDevice device;
  for (uint32_t index = i; monitors.OutputDisplayDevice(adapterDevice, index, device); ++index) {
    if (device.active && !device.mirroring) return ParseDeviceInterfaceName(seams, device.deviceId);
  }
  return std::nullopt;
}

}  // namespace

std::string Discovery::GetMonitorName(platform::MonitorHandle hmon, uint32_t i) {
  const std::optional<MonitorId> id = IdentifyMonitor(ctx_, seams_, hmon, i);
  return id ? "DISPLAY\\" + id->modelCode + "\\" + id->instance : std::string();
}

std::string Discovery::GetMonitorRezName(platform::MonitorHandle hmon, uint32_t i) {
  const std::optional<MonitorId> id = IdentifyMonitor(ctx_, seams_, hmon, i);
  return id ? id->modelCode : std::string();
}

}  // namespace dimwell
