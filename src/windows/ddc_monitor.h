// A monitor dimmed over DDC/CI through the Monitor Configuration functions, by the physical
// monitor handle discovery found it under.
#pragma once

#include <cstdint>

#include "core/context.h"
#include "devices/screen.h"
#include "windows/monitor_config.h"

namespace dimwell {

class DdcMonitor : public Screen {
 public:
  // `number` is the number of the monitor's record, which the error lines name: the calls run on
  // a worker, where the records are out of reach, and numbers do not change during a run.
  DdcMonitor(const Context& ctx, platform::MonitorConfig& monitors,
             platform::PhysicalMonitorHandle handle, int32_t number)
      : log_(ctx.log), monitors_(monitors), handle_(handle), number_(number) {}

  ScreenKind Kind() const override { return ScreenKind::ExternalMonitor; }
  // True when the monitor acknowledged the value.
  bool Write(int32_t value) override;
  // A monitor has no second look: LookAgain repeats the value read.
  bool Read(const Judge& judge) override;

 private:
  ServiceLog& log_;
  platform::MonitorConfig& monitors_;
  platform::PhysicalMonitorHandle handle_;
  int32_t number_;
};

}  // namespace dimwell
