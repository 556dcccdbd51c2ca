// One WMI operation on the object of one display. The display setter and set-and-verify both find
// their display as the first object of a query whose instance maps to the display's device key.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/context.h"
#include "platform/wmi.h"

namespace dimwell {

// Checks the WMI service, runs `query` and hands the first object whose instance name maps to the
// device key `n` to `onMatch`, whose result it returns; later objects are never fetched.
// False without a log line when the service is down or no object matches. A scripting error is
// logged as "] WMI message: " with its description and gives false; other WMI failures propagate.
// The operation's session is released on every path.
bool WithWmiDisplay(const Context& ctx, std::string_view query, const std::string& n,
                    const std::function<bool(platform::WmiObject&)>& onMatch);

}  // namespace dimwell
