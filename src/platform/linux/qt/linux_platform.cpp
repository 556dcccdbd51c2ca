/*
 * Builds the Linux backends and gathers them in seams_ for the program. Messages from the detector
 * pass through Log, which reads log_ at each call, so a sink given to SetLog later also serves the
 * detector built here.
 */
#include "platform/linux/qt/linux_platform.h"

#include <cstdio>
#include <string_view>
#include <utility>

#include "platform/linux/changes/udev_device_events.h"
#include "platform/linux/ddc/ddc_error_text.h"

namespace dimwell::linux_qt {
namespace {

// The service log's entries begin with the time stamp's closing "] ".
constexpr std::string_view kEntryStart = "] ";

// The entry brings its own bracket: "] Bus busy" prints as "Dimwell] Bus busy".
void LogToStderr(const std::string& entry) {
  std::fprintf(stderr, "Dimwell%s\n", entry.c_str());
}

}  // namespace

// Members are built in the header's order, not this list's: system must stay declared before
// settingsStore and shell, fonts before shell, and ddcutil before detector.
LinuxPlatform::LinuxPlatform(std::vector<std::string> arguments,
                             posix::PosixWorkers::Threads workerThreads)
    : settingsStore(linux_platform::SettingsFileStore::UserConfigDirectory(),
                    AutorunCommand(system)),
      shell(system.ExecutablePath(), std::move(arguments), fonts),
      detector(
          ddcutil,
          [this](std::string_view line) { Log(std::string(kEntryStart) + std::string(line)); }),
      workers(workerThreads),
      screenChanges(linux_platform::UdevDeviceEvents::Open(), QDBusConnection::systemBus()),
      log_(LogToStderr),
      seams_{loop,    system, locale,      crypto,  shell,         tray,
             nullptr, text,   colorDialog, workers, &screenChanges} {
  system.AddErrorTexts(linux_platform::DdcErrorText);
}

void LinuxPlatform::ResetLog() {
  log_ = LogToStderr;
}

}  // namespace dimwell::linux_qt
