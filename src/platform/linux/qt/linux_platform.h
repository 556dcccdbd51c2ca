// The Linux platform: every seam, one of each, bundled for the program.
//
//   QtEventLoop          Qt's event loop; timers and posted tasks as Qt events
//   LinuxSystemInfo      the user's locale, uname, /proc, the program's version
//   SettingsFileStore    the settings file and the autostart entry under $XDG_CONFIG_HOME
//   LinuxLocaleRules     the user's glibc locale
//   QtCrypto             SHA-1 through Qt
//   LinuxShell           xdg-open, and the program itself for a restart; fonts from QtFontRegistry
//   LinuxDetector        the screens: laptop panels of the kernel's backlight class (written
//                        through logind where the file is not the user's), and monitors over
//                        DDC/CI through libddcutil on the DRM connectors' I2C buses
//   QtNotificationArea   the status notifier item (KDE Frameworks), its menu and the pointer
//   QtTextRasteriser     text measuring and drawing with QPainter
//   QtColorDialog        QColorDialog
//   PosixWorkers         device calls on threads of their own (one thread for all in the demo,
//                        whose simulated devices take one call at a time)
//   LinuxScreenChanges   the notices that the screens may have changed: udev's events of display
//                        connectors and backlights, and logind's resume from sleep
//
// The backends' own lines for the service log (a damaged settings file, a DDC/CI bus the user
// may not open) go to stderr until the program's log exists (SetLog).
//
// Needs a QApplication.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/linux/changes/linux_screen_changes.h"
#include "platform/linux/ddc/libddcutil_api.h"
#include "platform/linux/qt/qt_color_dialog.h"
#include "platform/linux/qt/qt_crypto.h"
#include "platform/linux/qt/qt_event_loop.h"
#include "platform/linux/qt/qt_font_registry.h"
#include "platform/linux/qt/qt_text.h"
#include "platform/linux/qt/qt_tray.h"
#include "platform/linux/screens/linux_detector.h"
#include "platform/linux/system/linux_locale_rules.h"
#include "platform/linux/system/linux_shell.h"
#include "platform/linux/system/linux_system_info.h"
#include "platform/linux/system/settings_file_store.h"
#include "platform/platform.h"
#include "platform/posix/posix_workers.h"

namespace dimwell::linux_qt {

class LinuxPlatform {
 public:
  // `arguments`: the program's own (argv without argv[0]), which a restart passes on.
  // `workerThreads`: kOneForAll where the devices are not safe to call from two threads at once.
  explicit LinuxPlatform(
      std::vector<std::string> arguments,
      posix::PosixWorkers::Threads workerThreads = posix::PosixWorkers::Threads::kOnePerWorker);
  LinuxPlatform(const LinuxPlatform&) = delete;
  LinuxPlatform& operator=(const LinuxPlatform&) = delete;

  // Where the backends' lines for the service log go from now on (an entry text starting "] "),
  // and back to stderr.
  void SetLog(std::function<void(const std::string& entry)> log) { log_ = std::move(log); }
  void ResetLog();

  QtEventLoop loop;
  linux_platform::LinuxSystemInfo system;
  linux_platform::SettingsFileStore settingsStore;
  linux_platform::LinuxLocaleRules locale;
  QtCrypto crypto;
  QtFontRegistry fonts;
  linux_platform::LinuxShell shell;
  linux_platform::LibDdcutilApi ddcutil;
  linux_platform::LinuxDetector detector;

  QtNotificationArea tray;
  QtTextRasteriser text;
  QtColorDialog colorDialog;
  posix::PosixWorkers workers;
  linux_platform::LinuxScreenChanges screenChanges;

  const platform::Platform& Seams() const { return seams_; }

 private:
  void Log(const std::string& entry) const { log_(entry); }

  std::function<void(const std::string&)> log_;
  platform::Platform seams_;
};

}  // namespace dimwell::linux_qt
