// The Windows detector: built-in panels through WMI, then monitors over DDC/CI through the Monitor
// Configuration functions, as the start-up steps "GetDevices" and "GetExternalMonitors".
#pragma once

#include "devices/screen_detector.h"
#include "windows/windows_seams.h"

namespace dimwell {

class WindowsDetector : public ScreenDetector {
 public:
  explicit WindowsDetector(const WindowsSeams& seams) : seams_(seams) {}
  WindowsDetector(platform::Wmi& wmi, platform::MonitorConfig& monitors, platform::Crypto& crypto,
                  const platform::LocaleRules& locale)
      : seams_{wmi, monitors, crypto, locale} {}

  // A panel WMI can both report and set gets a WmiPanel, a monitor read over DDC/CI a DdcMonitor;
  // a screen WMI only names gets none.
  ScreensByKey Detect(const Context& ctx, bool identifyModels, const StepRunner& runStep) override;

 private:
  WindowsSeams seams_;
};

}  // namespace dimwell
