// A monitor dimmed over DDC/CI through the Monitor Configuration functions, by the physical
// monitor handle discovery found it under.
#pragma once

#include <cstdint>
#include <string>

#include "core/context.h"
#include "devices/screen.h"
#include "windows/monitor_config.h"

namespace dimwell {

class DdcMonitor : public Screen {
 public:
  // `key` is the device key of the monitor's record, whose number the error lines name.
  DdcMonitor(const Context& ctx, platform::MonitorConfig& monitors,
             platform::PhysicalMonitorHandle handle, std::string key)
      : log_(ctx.log),
        state_(ctx.state),
        monitors_(monitors),
        handle_(handle),
        key_(std::move(key)) {}

  ScreenKind Kind() const override { return ScreenKind::ExternalMonitor; }
  // True when the monitor acknowledged the value.
  bool Write(int32_t value) override;
  // A monitor has no second look: LookAgain repeats the value read.
  bool Read(const Judge& judge) override;

 private:
  ServiceLog& log_;
  const AppState& state_;
  platform::MonitorConfig& monitors_;
  platform::PhysicalMonitorHandle handle_;
  std::string key_;
};

}  // namespace dimwell
