// The set of platform seams the program logic runs on. A backend (sim, win32, ...) owns the
// implementations and hands the program this bundle of references.
#pragma once

#include "platform/color_dialog.h"
#include "platform/crypto.h"
#include "platform/event_loop.h"
#include "platform/monitor_config.h"
#include "platform/mouse_hook.h"
#include "platform/notification_area.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/system_info.h"
#include "platform/text_rasteriser.h"
#include "platform/wmi.h"

namespace dimwell::platform {

struct Platform {
  EventLoop& loop;
  Registry& registry;
  SystemInfo& system;
  const LocaleRules& locale;
  Crypto& crypto;
  Shell& shell;
  Wmi& wmi;
  MonitorConfig& monitors;
  NotificationArea& tray;
  // Null where the notification area reports wheel turns over the icon itself.
  MouseHook* mouseHook;
  TextRasteriser& text;
  ColorDialog& colorDialog;
};

}  // namespace dimwell::platform
