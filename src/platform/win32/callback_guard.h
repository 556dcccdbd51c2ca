// The program's handlers run inside window procedures, called by the system between
// DispatchMessage (or a modal loop) and the procedure. An exception must not unwind through those
// system frames: the 32-bit build cannot unwind them at all (the process ends), and 64-bit Windows
// may swallow an exception thrown from a window procedure. So every window procedure runs the
// program's code through GuardCallback, which keeps the exception, and the message loop rethrows it
// once DispatchMessage has returned, where it travels on as it does on the simulated platform.
#pragma once

#include <functional>

namespace dimwell::win32 {

// Runs `callback`; an exception it throws is kept for RethrowGuarded. When one is kept already,
// the first stays: later ones are usually its consequences.
void GuardCallback(const std::function<void()>& callback);
// Throws the exception kept by GuardCallback, if any, and forgets it.
void RethrowGuarded();

}  // namespace dimwell::win32
