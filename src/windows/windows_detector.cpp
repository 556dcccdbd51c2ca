/*
 * Builds the screens the program can dim, keyed by device key. Two discovery steps run first, in
 * this order, and fill the shared device records and the monitor handles; the screens are then
 * made from both, panels from the records and monitors from the handles.
 */
#include "windows/windows_detector.h"

#include <memory>
#include <optional>
#include <string>

#include "devices/device_record.h"
#include "windows/ddc_monitor.h"
#include "windows/discovery.h"
#include "windows/wmi_panel.h"

namespace dimwell {

ScreensByKey WindowsDetector::Detect(const Context& ctx, bool identifyModels,
                                     const StepRunner& runStep) {
  Discovery discovery(ctx, seams_, [identifyModels] { return identifyModels; });
  runStep("GetDevices", [&] { discovery.GetDevices(); });
  runStep("GetExternalMonitors", [&] { discovery.GetExternalMonitors(); });

  ScreensByKey screens;
  // With no device records the result is empty, and the monitor handles are not looked at.
  if (!ctx.state.HasDevices()) return screens;
  for (const Assoc::Entry& entry : *ctx.state.Devices().All()) {
    const DeviceRecord record(*entry.child);
    if (record.Kind() == ScreenKind::BuiltInPanel) {
      screens.emplace(entry.keyText,
                      std::make_unique<WmiPanel>(ctx, seams_, entry.keyText, record.Number()));
    }
  }
  // A monitor's record is an external monitor's by now: an internal display is never read over
  // DDC/CI.
  for (const auto& [key, handle] : discovery.MonitorHandles()) {
    // A handle without a record still gets a screen, numbered 0.
    const std::optional<DeviceRecord> record = FindDevice(ctx.state, key);
    screens.emplace(key, std::make_unique<DdcMonitor>(ctx, seams_.monitors, handle,
                                                      record ? record->Number() : 0));
  }
  return screens;
}

}  // namespace dimwell
