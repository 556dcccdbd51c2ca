// AppController: the settings window and the hub of the program. It owns the window's controls and
// the non-visual components, and its methods and handlers are the program's logic; the work
// itself is done by the subsystem objects it holds.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "app/application.h"
#include "app/screen_rediscovery.h"
#include "brightness/brightness_control.h"
#include "brightness/brightness_loop.h"
#include "brightness/target_value.h"
#include "core/context.h"
#include "core/error_policy.h"
#include "core/tick_gate.h"
#include "devices/screen_detector.h"
#include "devices/screen_workers.h"
#include "i18n/language_choice.h"
#include "settings/settings.h"
#include "settings/settings_form.h"
#include "settings/settings_handlers.h"
#include "settings/settings_store.h"
#include "tray/hook_wheel_source.h"
#include "tray/mouse_control.h"
#include "tray/text_tray_icon.h"
#include "tray/tray_menu.h"
#include "ui/color_dialog.h"
#include "ui/popup_menu.h"
#include "ui/timer.h"

namespace dimwell {

// The tray number's font as designed; start-up replaces face, height and colour.
inline constexpr const char* kTrayDesignFont = "Trebuchet MS";
inline constexpr int kTrayDesignFontHeight = -9;
// The program's own resource holding the icon font ("Font Awesome 5 Free Solid").
inline constexpr int kIconFontResource = 1;

class AppController : public SettingsForm {
 public:
  // `detector` finds the screens at start-up and `settingsStore` keeps the settings between runs;
  // both outlive the controller.
  AppController(const platform::Platform& platform, ScreenDetector& detector, AppState& state,
                Application& application, SettingsStore& settingsStore);
  AppController(const AppController&) = delete;
  AppController& operator=(const AppController&) = delete;

  // The start-up sequence; called once by the program entry.
  void Startup();

  // The window's close event: hides the window while running, finishes the shutdown once
  // runState has dropped to 0 or below.
  void OnWindowClose(ui::CloseAction& action);
  // Tray menu items.
  void OnExitChosen();
  void OnSettingsChosen();
  void OnRestartChosen();
  // The session may end: nothing acts any more afterwards.
  bool OnSessionEnding();

  // The brightness subsystems: the control over the screens, the target and the loop that the
  // brightness timer ticks.
  BrightnessControl& Brightness() { return brightness_; }
  TargetValue& Target() { return target_; }
  BrightnessLoop& Loop() { return loop_; }

  ScreenRediscovery& Rediscovery() { return rediscovery_; }

  // Tray indicator.
  void RefreshIndicatorFont();
  TrayMenu& Menu() { return menu_; }
  MouseControl& Mouse() { return mouse_; }
  // The mouse hook that hears the wheel over the icon; null where the tray reports the wheel.
  HookWheelSource* WheelHook() { return wheelHook_ ? &*wheelHook_ : nullptr; }

  // Stored settings read at start-up: first what discovery and drawing need, then the rest.
  void LoadSettingsBeforeDiscovery();
  void LoadSettingsAfterDiscovery();
  // The settings window's handlers; its controls are this object's.
  SettingsHandlers& SettingsWindow() { return settingsWindow_; }

  // The settings as the logic reads them; the window shows them.
  const Settings& CurrentSettings() const { return settings_; }

  ServiceLog& ServiceLogger() { return log_; }
  TickGate& Gate() { return gate_; }

  // Non-visual components of the window.
  ui::Timer brightnessTimer;
  ui::PopupMenu trayMenu;
  TextTrayIcon trayIcon;
  ui::ColorDialog colorDialog;

 private:
  // Runs one start-up step; an error it does not handle itself is logged and start-up goes on.
  void RunStartupStep(std::string_view name, const std::function<void()>& step);
  void ReleaseResources();
  void BindHandlers();
  void BindSettingsHandlers();
  void ResetRunState();
  // The program ends while a tick or a device choice still waits for a device: after the workers'
  // bound it gives them up and closes.
  void GiveUpDeviceWork();

  // Runs the detector's steps and keeps the screens it found for the brightness control.
  void DetectScreens();

  const platform::Platform& platform_;
  ScreenDetector& detector_;
  AppState& state_;
  Application& application_;
  ServiceLog log_;
  // The platform's guards around native callbacks report to this program's log while it lives.
  LastResortLog lastResort_;
  Context ctx_;
  SettingsStore& settingsStore_;
  Settings settings_;
  TickGate gate_;
  ScreensByKey screens_;
  // After the screens, so that the workers have ended before the screens they call are freed.
  ScreenWorkers screenWorkers_;
  BrightnessControl brightness_;
  TargetValue target_;
  TrayMenu menu_;
  BrightnessLoop loop_;
  MouseControl mouse_;
  SettingsHandlers settingsWindow_;
  std::optional<HookWheelSource> wheelHook_;
  ScreenRediscovery rediscovery_;
  platform::TimerId giveUpTimer_ = 0;
};

}  // namespace dimwell
