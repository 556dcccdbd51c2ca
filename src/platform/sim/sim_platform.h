// The simulated platform: every seam implemented headless, on virtual time, for tests and the demo.
//
//   SimEventLoop      virtual clock; timers and posted tasks run only when a test advances time
//   SimRegistry       in-memory registry; a key can be made to refuse opening
//   SimSystemInfo     configurable language, version, architecture, time format, error texts
//   GlibcLocale       locale rules of a configurable glibc locale (C.UTF-8 by default), and
//   OpenSslCrypto     SHA-1 through OpenSSL: both the POSIX backends' own (src/platform/posix)
//   SimShell          records open requests and font registrations
//   SimWmi            the WMI view of a SimMachine
//   SimMonitorConfig  the DDC/CI and display-enumeration view of a SimMachine
//   SimNotificationArea, SimMouseHook, SimPointer  the tray icon and a scriptable mouse
//   SimTextRasteriser deterministic text metrics and rendering
//   SimColorDialog    the user's answer to the colour dialog, scripted
//   SimWorkers        workers whose jobs run on virtual time
//   SimScreenChanges  notices of a change of screens, sent by the test
//
// SimPlatform bundles one of each around one SimMachine, and the Windows detector over its WMI and
// DDC/CI views.
#pragma once

#include "platform/platform.h"
#include "platform/posix/glibc_locale.h"
#include "platform/posix/openssl_crypto.h"
#include "platform/sim/sim_color_dialog.h"
#include "platform/sim/sim_event_loop.h"
#include "platform/sim/sim_machine.h"
#include "platform/sim/sim_monitor_config.h"
#include "platform/sim/sim_registry.h"
#include "platform/sim/sim_screen_changes.h"
#include "platform/sim/sim_shell.h"
#include "platform/sim/sim_system.h"
#include "platform/sim/sim_text.h"
#include "platform/sim/sim_tray.h"
#include "platform/sim/sim_wmi.h"
#include "platform/sim/sim_workers.h"
#include "windows/windows_detector.h"

namespace dimwell::sim {

class SimPlatform {
 public:
  explicit SimPlatform(SimMachine machine = {});

  SimEventLoop loop;
  SimRegistry registry;
  SimSystemInfo system;
  posix::GlibcLocale locale;
  posix::OpenSslCrypto crypto;
  SimShell shell;
  SimMachine machine;
  SimWmi wmi;
  SimMonitorConfig monitors;
  SimNotificationArea tray;
  SimMouseHook mouseHook;
  SimPointer pointer{tray, mouseHook, loop};
  SimTextRasteriser text;
  SimColorDialog colorDialog;
  SimWorkers workers{loop};
  SimScreenChanges screenChanges;
  WindowsDetector detector{wmi, monitors, crypto, locale};

  const platform::Platform& Seams() const { return seams_; }

 private:
  platform::Platform seams_;
};

}  // namespace dimwell::sim
