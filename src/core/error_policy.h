// The one error policy of the program.
//
// Dimwell lives all day in the notification area, so no error may end it or silently stop part of
// it. Every entry into the program's logic (the brightness timer and what runs at the end of a
// tick, the mouse hook, the tray icon's mouse events, menu items, settings handlers, the
// end-of-session query, the window's messages) runs its handler through RunGuarded. An error that
// escapes the handler becomes one service-log line,
//     "] ERROR!  <where> failed: <what>"
// and the program goes on with the next message. Each entry decides what "going on" needs (the
// timer is re-armed, TimerBusy cleared); the policy only guarantees that nothing propagates.
//
// Only a failure before the window exists may end the process; that is the program entry's
// business, not this one's.
#pragma once

#include <functional>
#include <string_view>

#include "core/service_log.h"

namespace dimwell {

// Runs `handler`. Returns true when it returned normally, false when an error escaped it and was
// logged. Never throws: should even the log line fail (out of memory), the error is dropped.
bool RunGuarded(ServiceLog& log, std::string_view where,
                const std::function<void()>& handler) noexcept;

}  // namespace dimwell
