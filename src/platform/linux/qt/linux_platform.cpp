#include "platform/linux/qt/linux_platform.h"

#include <cstdio>
#include <string_view>
#include <utility>

#include "platform/linux/ddc/ddc_error_text.h"

namespace dimwell::linux_qt {
namespace {

// The service log's entries begin with the time stamp's closing "] ".
constexpr std::string_view kEntryStart = "] ";

void LogToStderr(const std::string& entry) {
  std::fprintf(stderr, "Dimwell%s\n", entry.c_str());
}

}  // namespace

LinuxPlatform::LinuxPlatform(std::vector<std::string> arguments)
    : registry(linux_platform::LinuxRegistry::UserConfigDirectory(),
               [this](const std::string& entry) { Log(entry); }),
      shell(system.ExecutablePath(), std::move(arguments), fonts),
      monitors(
          ddcutil, std::string(linux_platform::kSysRoot),
          [this](std::string_view line) { Log(std::string(kEntryStart) + std::string(line)); }),
      log_(LogToStderr),
      seams_{loop, registry, system, locale,  crypto, shell,
             wmi,  monitors, tray,   nullptr, text,   colorDialog} {
  system.AddErrorTexts(linux_platform::DdcErrorText);
}

void LinuxPlatform::ResetLog() {
  log_ = LogToStderr;
}

platform::Platform LinuxPlatform::SeamsWithDevices(platform::Wmi& otherWmi,
                                                   platform::MonitorConfig& otherMonitors) const {
  return {seams_.loop,   seams_.registry,  seams_.system, seams_.locale,
          seams_.crypto, seams_.shell,     otherWmi,      otherMonitors,
          seams_.tray,   seams_.mouseHook, seams_.text,   seams_.colorDialog};
}

}  // namespace dimwell::linux_qt
