// The Linux platform: every seam, one of each, bundled for the program.
//
//   QtEventLoop          Qt's event loop; timers and posted tasks as Qt events
//   QtNotificationArea   the status notifier item (KDE Frameworks), its menu and the pointer
//   LinuxMouseHook       the tray icon's own mouse events (Linux has no system-wide hook)
//   QtTextRasteriser     text measuring and drawing with QPainter
//   QtColorDialog        QColorDialog
//   QtFontRegistry       the built-in icon font, for the shell's private fonts
//
// The devices (panels and DDC/CI monitors) and the system services (settings file, system
// information, locale rules, SHA-1, the shell) come from the Linux backends of their own; until
// those are part of the program, the simulated platform stands in for them, in the one marked
// block below.
//
// Needs a QApplication.
#pragma once

#include "platform/linux/qt/linux_mouse_hook.h"
#include "platform/linux/qt/qt_color_dialog.h"
#include "platform/linux/qt/qt_event_loop.h"
#include "platform/linux/qt/qt_font_registry.h"
#include "platform/linux/qt/qt_text.h"
#include "platform/linux/qt/qt_tray.h"
#include "platform/platform.h"
#include "platform/sim/sim_demo_machine.h"
#include "platform/sim/sim_monitor_config.h"
#include "platform/sim/sim_registry.h"
#include "platform/sim/sim_shell.h"
#include "platform/sim/sim_system.h"
#include "platform/sim/sim_wmi.h"

namespace dimwell::linux_qt {

// A shell whose private fonts are the built-in ones of QtFontRegistry and whose open action is
// another shell's.
class ShellWithQtFonts final : public platform::Shell {
 public:
  ShellWithQtFonts(platform::Shell& shell, QtFontRegistry& fonts) : shell_(shell), fonts_(fonts) {}
  bool OpenFile(std::string_view path) override { return shell_.OpenFile(path); }
  platform::FontHandle AddPrivateFont(int resourceId) override { return fonts_.Add(resourceId); }
  void RemovePrivateFont(platform::FontHandle handle) override { fonts_.Remove(handle); }

 private:
  platform::Shell& shell_;
  QtFontRegistry& fonts_;
};

class LinuxPlatform {
 public:
  LinuxPlatform();
  LinuxPlatform(const LinuxPlatform&) = delete;
  LinuxPlatform& operator=(const LinuxPlatform&) = delete;

  QtEventLoop loop;

  // ---- Stand-ins of the simulated platform until the Linux backends are merged: the system
  // services (SimRegistry keeps the settings in memory only, SimShell starts nothing, so Restart
  // only ends the program) and the demo machine's devices. ----
  sim::SimSystemInfo system;
  sim::SimRegistry registry;
  sim::SimLocale locale;
  sim::SimCrypto crypto;
  sim::SimShell systemShell;
  sim::SimMachine machine = sim::DemoMachine();
  sim::SimWmi wmi{machine, loop};
  sim::SimMonitorConfig monitors{machine, loop};
  // ---- End of the stand-ins. ----

  QtFontRegistry fonts;
  ShellWithQtFonts shell{systemShell, fonts};
  LinuxMouseHook mouseHook;
  QtNotificationArea tray{mouseHook};
  QtTextRasteriser text;
  QtColorDialog colorDialog;

  const platform::Platform& Seams() const { return seams_; }
  // The same seams, with the devices of another machine: the demo's simulated one.
  platform::Platform SeamsWithDevices(platform::Wmi& otherWmi,
                                      platform::MonitorConfig& otherMonitors) const;

 private:
  platform::Platform seams_;
};

}  // namespace dimwell::linux_qt
