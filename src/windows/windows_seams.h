// The Windows-shaped seams the Windows detector and its screens work through: WMI for built-in
// panels, the Monitor Configuration functions for monitors over DDC/CI, and the digest and locale
// rules that turn a PNP path into a device key.
#pragma once

#include "platform/crypto.h"
#include "platform/system_info.h"
#include "windows/monitor_config.h"
#include "windows/wmi.h"

namespace dimwell {

struct WindowsSeams {
  platform::Wmi& wmi;
  platform::MonitorConfig& monitors;
  platform::Crypto& crypto;
  const platform::LocaleRules& locale;
};

}  // namespace dimwell
