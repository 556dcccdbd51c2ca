// What both Windows programs (dimwell.exe and dimwell-demo.exe) do around their own work.
#pragma once

#include <functional>

namespace dimwell::win32 {

// The process exit code when an error escaped the program.
inline constexpr int kFailureExitCode = 1;

// Hardens the process, then runs `program` and answers its exit code. An error that escapes it
// ends the process with kFailureExitCode; its text goes to the debugger output, since a tray
// program has no console and shows no message boxes.
int RunEntry(const std::function<int()>& program);

}  // namespace dimwell::win32
