// The last-resort guard of the Qt layer: the views, and the event loop, tray and signals of the
// program (src/platform/linux/qt).
//
// Qt calls slots, timers and event handlers from its event loop, and an exception must not unwind
// through Qt's frames (Qt is not exception-safe there and ends the process). So every entry from
// Qt into the program runs through GuardCallback, which follows the program's error policy
// (core/error_policy.h): while the program runs, an error that escapes is one ERROR line in the
// program's log (LastResortLog), and the event loop goes on. The handlers of the settings window
// are guarded once more where the controller binds them; what reaches this guard comes from the
// views themselves or from a model whose handler was bound without a guard.
//
// Outside the program's life there is no log: the line goes to the standard error.
#pragma once

#include <functional>
#include <string_view>

namespace dimwell::linux_platform::views {

// Runs `callback` under the error policy; `where` names it in the log line.
void GuardCallback(std::string_view where, const std::function<void()>& callback) noexcept;

}  // namespace dimwell::linux_platform::views
