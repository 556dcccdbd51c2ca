// Monitor discovery: the desktop's physical monitors, read over DDC/CI.
#include <algorithm>
#include <optional>

#include "core/str_utils.h"
#include "devices/capabilities_model.h"
#include "devices/device_table.h"
#include "windows/discovery.h"

namespace dimwell {

namespace {

// Where a physical monitor sits: v is the desktop monitor's index, p its own index under it.
struct PhysmonPosition {
  uint32_t v;
  uint32_t p;
};

// The fixed text and position pieces, then ": " and the system's text for the call that just
// failed.
template <typename... Pieces>
void LogFailure(const Context& ctx, platform::MonitorConfig& monitors, std::string_view fixed,
                const Pieces&... pieces) {
  ctx.log.Write(fixed, pieces..., ": ", ctx.log.SystemErrorText(monitors.LastError()));
}

// DDC/CI carries a brightness value in 16 bits: a reply beyond that, or with its minimum above
// its maximum, is garbage from the bus or the driver, not a range to dim in.
constexpr uint32_t kMaxDdcValue = 0xFFFF;
// A DDC/CI read often fails while the monitor is busy, so a failed read is repeated once at once.
constexpr int kBrightnessReadAttempts = 2;

struct DdcRange {
  uint32_t minimum = 0;
  uint32_t current = 0;
  uint32_t maximum = 0;
};

enum class ReadOutcome { Read, Failed, Corrupt };

ReadOutcome ReadBrightness(platform::MonitorConfig& monitors,
                           platform::PhysicalMonitorHandle handle, DdcRange& reading) {
  ReadOutcome outcome = ReadOutcome::Failed;
  for (int attempt = 0; attempt < kBrightnessReadAttempts && outcome != ReadOutcome::Read;
       ++attempt) {
    if (!monitors.ReadBrightness(handle, reading.minimum, reading.current, reading.maximum)) {
      outcome = ReadOutcome::Failed;
    } else {
      const bool valid = reading.maximum <= kMaxDdcValue && reading.minimum <= reading.maximum;
      outcome = valid ? ReadOutcome::Read : ReadOutcome::Corrupt;
    }
  }
  return outcome;
}

// Stores the model name (when the string has one) and the raw capabilities string; logs the step
// that failed instead.
void ReadCapabilities(const Context& ctx, const WindowsSeams& seams,
                      platform::PhysicalMonitorHandle handle, PhysmonPosition at,
                      DeviceRecord record) {
  platform::MonitorConfig& monitors = seams.monitors;
  const auto logError = [&](std::string_view fixed) {
    LogFailure(ctx, monitors, fixed, at.v, "/", at.p);
  };
  uint32_t length = 0;
  if (!monitors.CapabilitiesLength(handle, length)) {
    logError("] ERROR!  Error while getting VCP data size from physmon ");
    return;
  }
  if (length == 0) {
    logError("] ERROR!  No VCP data received from physmon ");
    return;
  }
  std::string buffer;
  if (!monitors.ReadCapabilities(handle, buffer, length)) {
    logError("] ERROR!  Error while getting VCP data from physmon ");
    return;
  }
  const std::string capabilities =
      ctx.platform.system.AnsiToUtf8(std::string_view(buffer).substr(0, buffer.find('\0')));
  // A string without a model name says nothing about the name: the one WMI or the PNP model code
  // gave stays.
  const std::string model = ReadModelName(capabilities, seams.locale);
  if (!model.empty()) record.SetName(model);
  record.SetVcp(capabilities);
}

}  // namespace

void Discovery::GetExternalMonitors() {
  platform::MonitorConfig& monitors = seams_.monitors;
  Assoc& devices = ctx_.state.Devices();
  // The desktop may change while the monitors answer, so its list is read again for every step.
  for (uint32_t v = 0;; ++v) {
    const std::vector<platform::MonitorHandle> desktop = monitors.DesktopMonitors();
    if (v >= desktop.size()) break;
    const platform::MonitorHandle hmon = desktop[v];
    uint32_t count = 0;
    if (!monitors.CountPhysicalMonitors(hmon, count)) {
      LogFailure(ctx_, monitors,
                 "] ERROR!  Error while getting the number of monitors associated with virtmon ",
                 v);
      continue;
    }
    if (count < 1) {
      ctx_.log.Write("] No physical monitors associated with virtmon", v);
      continue;
    }
    std::vector<platform::PhysicalMonitor> physical;
    if (!monitors.ListPhysicalMonitors(hmon, count, physical)) {
      LogFailure(ctx_, monitors,
                 "] ERROR!  Error while getting information about physical monitors from virtmon ",
                 v);
      continue;
    }
    for (uint32_t p = 0; p < physical.size(); ++p) {
      const std::string pnp = GetMonitorName(hmon, p);
      const std::string modelCode = GetMonitorRezName(hmon, p);
      const std::string key = GetDeviceKey(seams_.crypto, pnp);
      // An internal display is dimmed through WMI; DDC/CI is never asked about it.
      if (std::optional<DeviceRecord> known = FindDevice(ctx_.state, key);
          known && known->Kind() == ScreenKind::BuiltInPanel) {
        known->SetActive(true);
        continue;
      }
      const platform::PhysicalMonitorHandle handle = physical[p].handle;
      DdcRange reading;
      const ReadOutcome outcome = ReadBrightness(monitors, handle, reading);
      if (outcome == ReadOutcome::Failed) {
        LogFailure(ctx_, monitors, "] ERROR!  Error while getting current brightness from physmon ",
                   v, "/", p);
        continue;
      }
      // Without a usable range no value could be sent safely: the monitor is left out.
      if (outcome == ReadOutcome::Corrupt) {
        ctx_.log.Write("] ERROR!  Invalid brightness range from physmon ", v, "/", p, ": minimum ",
                       reading.minimum, ", current ", reading.current, ", maximum ",
                       reading.maximum);
        continue;
      }
      DeviceRecord record = FindOrAddScreen(devices, key, modelCode);
      record.SetMonId(handle);
      // A current value outside the monitor's own range is taken as the nearest end of it: the
      // monitor stays usable, and the next value sent brings it into its range.
      const uint32_t current = std::clamp(reading.current, reading.minimum, reading.maximum);
      record.SetBrightness(static_cast<int32_t>(current));
      record.SetMin(static_cast<int32_t>(reading.minimum));
      record.SetMax(static_cast<int32_t>(reading.maximum));
      if (current != reading.current) LogOutOfRange(ctx_.log, record, reading.current);
      record.SetKind(ScreenKind::ExternalMonitor);
      record.SetActive(true);
      record.SetIdentityPath(pnp);
      monitorHandles_[key] = handle;
      if (modelOption_()) ReadCapabilities(ctx_, seams_, handle, {v, p}, record);
    }
  }
}

}  // namespace dimwell
