// dimwell: the program on the machine's own screens; `dimwell --demo`: on the demo's simulated
// machine (a laptop panel and two monitors), with everything else real: the tray icon, the event
// loop, the settings file, the settings window. The simulated devices answer on the real clock, so
// the program meets them as it meets hardware.
#include <QApplication>
#include <QTime>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/linux/qt/linux_platform.h"
#include "platform/linux/qt/linux_program.h"
#include "platform/linux/qt/single_instance.h"
#include "platform/sim/sim_demo_machine.h"
#include "platform/sim/sim_monitor_config.h"
#include "platform/sim/sim_wmi.h"
#include "windows/windows_detector.h"

namespace {

constexpr const char* kDemoOption = "--demo";

bool DemoRequested(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], kDemoOption) == 0) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // The program draws nothing with OpenGL. Without this, Qt's X11 platform loads Mesa (libGL, its
  // software rasteriser and LLVM, some 55 MB resident) with the first window it makes, a menu or
  // the settings window. A value the user set stays.
  if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION")) qputenv("QT_XCB_GL_INTEGRATION", "none");
  QApplication application(argc, argv);
  // The program lives in the tray: closing the settings window only hides it.
  QApplication::setQuitOnLastWindowClosed(false);
  const bool demo = DemoRequested(argc, argv);
  // QApplication has taken its own options (-style, ...) out; a restart passes on the rest.
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return dimwell::linux_qt::RunEntry([demo, &arguments] {
    // One program per user session: a second start shows the first one's settings and ends.
    dimwell::linux_qt::SingleInstance instance;
    std::string said;
    const auto claim = instance.TryClaim(said);
    if (!said.empty()) {
      const std::string time =
          QTime::currentTime().toString(QStringLiteral("HH:mm:ss")).toStdString();
      std::fprintf(stderr, "[%s] %s\n", time.c_str(), said.c_str());
    }
    if (claim == dimwell::linux_qt::SingleInstance::Claim::OwnedElsewhere) return 0;
    // The demo's simulated devices are not safe to call from two threads at once: one worker
    // thread takes every device call there.
    dimwell::linux_qt::LinuxPlatform platform(
        arguments, demo ? dimwell::posix::PosixWorkers::Threads::kOneForAll
                        : dimwell::posix::PosixWorkers::Threads::kOnePerWorker);
    if (!demo) {
      return dimwell::linux_qt::RunLinuxProgram(platform, platform.Seams(), platform.detector,
                                                instance);
    }
    // The demo's simulated machine answers as Windows' WMI and Monitor Configuration API would.
    dimwell::sim::SimMachine machine = dimwell::sim::DemoMachine();
    dimwell::sim::SimWmi wmi(machine, platform.loop);
    dimwell::sim::SimMonitorConfig monitors(machine, platform.loop);
    dimwell::WindowsDetector detector(wmi, monitors, platform.crypto, platform.locale);
    return dimwell::linux_qt::RunLinuxProgram(platform, platform.Seams(), detector, instance);
  });
}
