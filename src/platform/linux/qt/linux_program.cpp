#include "platform/linux/qt/linux_program.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/program.h"
#include "platform/linux/qt/termination_signal.h"
#include "platform/linux/views/settings_window.h"

namespace dimwell::linux_qt {
namespace {

// stderr is where a terminal, a test or the session's journal shows what the program says. The
// log's entries end their lines the Windows way (CR LF); here a line ends with LF alone. An entry
// goes out whole before the next, so the device table's dump arrives in one piece.
void MirrorToStderr(const std::string& entry) {
  std::string_view rest = entry;
  std::string text;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    text.append(line).push_back('\n');
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
}

// The controller's end-of-session path: the session may end (nothing acts any more), then the
// window closes, which releases everything and ends the event loop.
void EndSession(AppController& controller) {
  controller.window.QueryEndSession();
  controller.window.Close();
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

int RunLinuxProgram(LinuxPlatform& platform, const platform::Platform& seams,
                    ScreenDetector& detector, SingleInstance& instance) {
  std::optional<TerminationSignal> termination;
  QMetaObject::Connection sessionEnd;
  // The window outlives the controller, whose controls its views follow.
  std::unique_ptr<linux_platform::views::SettingsWindow> settingsWindow;
  const int exitCode =
      RunProgram(seams, detector, platform.settingsStore, [&](AppController& controller) {
        controller.ServiceLogger().AddListener(MirrorToStderr);
        platform.SetLog(
            [&controller](const std::string& entry) { controller.ServiceLogger().Write(entry); });
        settingsWindow = std::make_unique<linux_platform::views::SettingsWindow>(controller);
        termination.emplace([&controller] { EndSession(controller); });
        instance.SetOnShowSettings([&controller] {
          controller.ServiceLogger().Write(
              "] Another start of Dimwell asked for the settings window.");
          controller.OnSettingsChosen();
        });
        platform.shell.SetBeforeRestart([&instance] { instance.Release(); });
        platform.loop.SetOnOutsideQuit([&controller] { EndSession(controller); });
        sessionEnd = QObject::connect(qGuiApp, &QGuiApplication::commitDataRequest, &platform.loop,
                                      [&controller](QSessionManager&) { EndSession(controller); });
      });
  // The controller is gone: nothing may reach it any more, and later lines go to stderr again.
  QObject::disconnect(sessionEnd);
  platform.loop.SetOnOutsideQuit({});
  instance.SetOnShowSettings({});
  termination.reset();
  platform.ResetLog();
  return exitCode;
}

}  // namespace dimwell::linux_qt
