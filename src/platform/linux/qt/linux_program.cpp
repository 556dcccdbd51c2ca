#include "platform/linux/qt/linux_program.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "app/program.h"
#include "platform/linux/qt/termination_signal.h"

namespace dimwell::linux_qt {
namespace {

// stderr is where a program started from a terminal, a test or the session's journal shows what it
// says; the log is written entry by entry, so the device table's dump arrives whole.
void MirrorToStderr(const std::string& entry) {
  std::fprintf(stderr, "%s\n", entry.c_str());
  std::fflush(stderr);
}

// The controller's end-of-session path: the session may end (nothing acts any more), then the
// window closes, which releases everything and ends the event loop.
void EndSession(TController& controller) {
  controller.Form.QueryEndSession();
  controller.Form.Close();
}

}  // namespace

int RunEntry(const std::function<int()>& program) {
  try {
    return program();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "Dimwell ended on an error: %s\n", error.what());
    return kFailureExitCode;
  }
}

int RunLinuxProgram(LinuxPlatform& platform, const platform::Platform& seams) {
  std::optional<TerminationSignal> termination;
  return RunProgram(seams, [&](TController& controller) {
    controller.ServiceLogger().AddListener(MirrorToStderr);
    termination.emplace([&controller] { EndSession(controller); });
    platform.loop.SetOnOutsideQuit([&controller] { EndSession(controller); });
    QObject::connect(qGuiApp, &QGuiApplication::commitDataRequest, &platform.loop,
                     [&controller](QSessionManager&) { EndSession(controller); });
  });
}

}  // namespace dimwell::linux_qt
