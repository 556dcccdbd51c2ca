// One WMI operation on the object of one display. A built-in panel finds its display for a write
// and for a read as the first object of a query whose instance maps to the display's device key.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/service_log.h"
#include "windows/windows_seams.h"
#include "windows/wmi.h"

namespace dimwell {

// Checks the WMI service, runs `query` and hands the first object whose instance name maps to the
// device key `key` to `onMatch`, whose result it returns; later objects are never fetched.
// False without a log line when the service is down or no object matches. A scripting error is
// logged as "] WMI message: " with its description and gives false; other WMI failures propagate.
// The operation's session is released on every path.
bool WithWmiDisplay(ServiceLog& log, const WindowsSeams& seams, std::string_view query,
                    const std::string& key,
                    const std::function<bool(platform::WmiObject&)>& onMatch);

}  // namespace dimwell
