// The last-resort guard of the Qt layer.
//
// Qt delivers its events and signals from inside its own frames, through which no exception may
// unwind (Qt is not exception safe there, and an exception that leaves an event handler ends the
// process). So every callback the Linux backend runs from Qt (timers, posted tasks, the tray's
// signals) goes through GuardCallback, which follows the program's error policy
// (core/error_policy.h): while a program runs, an error that escapes is one ERROR line in its log
// (LastResortLog) and the event loop goes on; outside a program's life the line goes to stderr.
#pragma once

#include <functional>
#include <string_view>

namespace dimwell::linux_qt {

// Runs `callback` under the error policy; `where` names it in the log line.
void GuardCallback(std::string_view where, const std::function<void()>& callback) noexcept;

}  // namespace dimwell::linux_qt
