// What the Linux program (`dimwell`, and `dimwell --demo`) does around the program's own work.
#pragma once

#include <functional>

#include "devices/screen_detector.h"
#include "platform/linux/qt/linux_platform.h"
#include "platform/linux/qt/single_instance.h"
#include "platform/platform.h"

namespace dimwell::linux_qt {

// The process exit code when an error escaped the program.
inline constexpr int kFailureExitCode = 1;

// Runs `program` and answers its exit code. An error that escapes it (while the platform or the
// program is being made) is written to stderr and ends the process with kFailureExitCode.
int RunEntry(const std::function<int()>& program);

// Runs the program on `seams` (the platform's own, or with the demo machine's devices) and answers
// its exit code. Every service-log entry is also written to stderr. SIGTERM, SIGINT, SIGHUP, the
// session manager's request to save before the session ends (commitDataRequest) and a quit of the
// application from outside (QCoreApplication::quit, which ends the event loop; aboutToQuit is
// never emitted, since the program runs its own QEventLoop rather than QCoreApplication::exec)
// end the program as the end of a Windows session does: nothing acts any more, the icon, font and
// hook are released, and the process exits.
// `instance` holds the session's name: another start's request for the settings window shows it
// (with a log line), and a restart releases the name before the successor starts.
int RunLinuxProgram(LinuxPlatform& platform, const platform::Platform& seams,
                    ScreenDetector& detector, SingleInstance& instance);

}  // namespace dimwell::linux_qt
