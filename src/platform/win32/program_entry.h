// What both Windows programs (dimwell.exe and dimwell-demo.exe) do around their own work.
#pragma once

#include <functional>

#include "devices/screen_detector.h"
#include "platform/platform.h"
#include "platform/win32/win32_platform.h"

namespace dimwell::win32 {

// The process exit code when an error escaped the program.
inline constexpr int kFailureExitCode = 1;

// Hardens the process, then runs `program` and answers its exit code. Once the program's window
// exists, errors stay inside it (core/error_policy.h); one that escapes before, while the
// platform or the window is being made, ends the process with kFailureExitCode. Its text goes to
// the debugger output, since a tray program has no console and shows no message boxes.
int RunEntry(const std::function<int()>& program);

// Runs the program on `seams` (the platform's own, or with another machine's devices) and the
// screens `detector` finds, with its
// native settings window, and answers its exit code. Every service-log entry is also written to
// the debugger output, where a debugger, a tracing tool or Wine's console shows it from the first
// entry of start-up on, without the settings window.
int RunWindowsProgram(Win32Platform& platform, const platform::Platform& seams,
                      ScreenDetector& detector);

}  // namespace dimwell::win32
