#include "platform/linux/qt/linux_platform.h"

#include <ctime>

namespace dimwell::linux_qt {
namespace {

// The stand-in system information tells the time of day from a start time and a clock.
void StartClock(sim::SimSystemInfo& system, QtEventLoop& loop) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) != nullptr) {
    system.timeOfDay = {static_cast<uint32_t>(local.tm_hour), static_cast<uint32_t>(local.tm_min),
                        static_cast<uint32_t>(local.tm_sec)};
  }
  const uint64_t start = loop.TickCount64();
  system.clockMs = [&loop, start] { return loop.TickCount64() - start; };
}

}  // namespace

LinuxPlatform::LinuxPlatform()
    : seams_{loop, registry, system, locale,    crypto, shell,
             wmi,  monitors, tray,   mouseHook, text,   colorDialog} {
  StartClock(system, loop);
}

platform::Platform LinuxPlatform::SeamsWithDevices(platform::Wmi& otherWmi,
                                                   platform::MonitorConfig& otherMonitors) const {
  return {seams_.loop,   seams_.registry,  seams_.system, seams_.locale,
          seams_.crypto, seams_.shell,     otherWmi,      otherMonitors,
          seams_.tray,   seams_.mouseHook, seams_.text,   seams_.colorDialog};
}

}  // namespace dimwell::linux_qt
