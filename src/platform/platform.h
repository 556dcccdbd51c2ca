// The set of platform seams the program logic runs on. A backend (sim, win32, ...) owns the
// implementations and hands the program this bundle of references. The settings persist through a
// SettingsStore handed to the program beside it (the registry seam serves the Windows one).
#pragma once

#include "platform/color_dialog.h"
#include "platform/crypto.h"
#include "platform/event_loop.h"
#include "platform/mouse_hook.h"
#include "platform/notification_area.h"
#include "platform/screen_changes.h"
#include "platform/shell.h"
#include "platform/system_info.h"
#include "platform/text_rasteriser.h"
#include "platform/worker.h"

namespace dimwell::platform {

struct Platform {
  EventLoop& loop;
  SystemInfo& system;
  const LocaleRules& locale;
  Crypto& crypto;
  Shell& shell;
  NotificationArea& tray;
  // Null where the notification area reports wheel turns over the icon itself.
  MouseHook* mouseHook;
  TextRasteriser& text;
  ColorDialog& colorDialog;
  // Where device calls run, off the loop's thread.
  Workers& workers;
  // Null where the platform hears no notice of a change of screens: they are found at start-up.
  ScreenChanges* screenChanges;
};

}  // namespace dimwell::platform
