// A built-in panel dimmed through WMI: WmiSetBrightness writes, WmiMonitorBrightness reads, each in
// a WMI session of its own that ends with the call.
#pragma once

#include <cstdint>
#include <string>

#include "core/context.h"
#include "devices/screen.h"
#include "windows/windows_seams.h"

namespace dimwell {

class WmiPanel : public Screen {
 public:
  // `key` is the device key of the panel's record, which its WMI instance name maps to; `number`
  // the record's number, which the error lines name: the calls run on a worker, where the records
  // are out of reach, and numbers do not change during a run.
  WmiPanel(const Context& ctx, const WindowsSeams& seams, std::string key, int32_t number)
      : log_(ctx.log), seams_(seams), key_(std::move(key)), number_(number) {}

  ScreenKind Kind() const override { return ScreenKind::BuiltInPanel; }
  // True when the WMI object accepted the value.
  bool Write(int32_t value) override;
  // A second look gets the object's value once more: a panel that is still fading reports its
  // newest value.
  bool Read(const Judge& judge) override;

 private:
  ServiceLog& log_;
  WindowsSeams seams_;
  std::string key_;
  int32_t number_;
};

}  // namespace dimwell
