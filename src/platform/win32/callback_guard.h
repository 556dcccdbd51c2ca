// The last-resort guard of the native layer.
//
// The program's handlers run inside window procedures, called by the system between
// DispatchMessage (or a modal loop) and the procedure. An exception must not unwind through those
// system frames: the 32-bit build cannot unwind them at all (the process ends), and 64-bit Windows
// may swallow an exception thrown from a window procedure. So every window procedure runs its code
// through GuardCallback (the program's own windows through their base, window_base.h), which
// follows the program's error policy (core/error_policy.h): while the program runs, an error that
// escapes is one ERROR line in the program's log (LastResortLog), and the message loop goes on. The
// program's own entries are guarded where the controller binds them; what reaches this guard comes
// from native view code (painting, layout) or the platform layer.
//
// Outside the program's life (before its window exists, while the last windows are destroyed)
// there is no log: the line goes to the debugger output, where the program entry reports too.
#pragma once

#include <functional>
#include <string_view>

namespace dimwell::win32 {

// Runs `callback` under the error policy; `where` names it in the log line. True when it returned
// normally, false when an error escaped it and was reported.
bool GuardCallback(std::string_view where, const std::function<void()>& callback) noexcept;
// The same for a callback without a name of its own.
bool GuardCallback(const std::function<void()>& callback) noexcept;

}  // namespace dimwell::win32
