// Device discovery at start-up: displays through WMI, then monitors over DDC/CI.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "core/context.h"
#include "core/option_getter.h"
#include "platform/variant.h"
#include "windows/windows_seams.h"

namespace dimwell {

class Discovery {
 public:
  // `modelOption` is the "identify monitor model" option, read when monitors are discovered.
  Discovery(const Context& ctx, const WindowsSeams& seams, OptionGetter modelOption)
      : ctx_(ctx), seams_(seams), modelOption_(std::move(modelOption)) {}

  // Creates a record for every screen WMI identifies, with brightness data for those it can dim.
  void GetDevices();
  // Walks the desktop's physical monitors: marks internal displays active, reads the others over
  // DDC/CI and creates or completes their records.
  void GetExternalMonitors();

  // PNP path ("DISPLAY\<model>\<instance>") and model code of physical monitor `i` of `hmon`;
  // "" when nothing suitable is found.
  std::string GetMonitorName(platform::MonitorHandle hmon, uint32_t i);
  std::string GetMonitorRezName(platform::MonitorHandle hmon, uint32_t i);

  // The physical monitor handle of every record GetExternalMonitors set up for DDC/CI, by key; of
  // monitors that share a key, the last one, as its record holds.
  const std::map<std::string, platform::PhysicalMonitorHandle>& MonitorHandles() const {
    return monitorHandles_;
  }

 private:
  const Context& ctx_;
  WindowsSeams seams_;
  OptionGetter modelOption_;
  std::map<std::string, platform::PhysicalMonitorHandle> monitorHandles_;
};

// Text form of a WMI value: arrays joined by `delimiter` (rows of 2-D arrays each preceded by
// `lineDelimiter`); a character 0 stands for "|".
std::string VarArrayToStr(const Variant& v, char delimiter, char lineDelimiter);

}  // namespace dimwell
