// TController: the settings window and the hub of the program. It owns the window's controls and
// the non-visual components, and its methods and handlers are the program's logic; the work
// itself is done by the subsystem objects it holds.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "app/application.h"
#include "brightness/brightness_control.h"
#include "brightness/brightness_loop.h"
#include "brightness/target_value.h"
#include "core/context.h"
#include "core/error_policy.h"
#include "core/tick_gate.h"
#include "devices/discovery.h"
#include "i18n/lang_detector.h"
#include "settings/settings_form.h"
#include "settings/settings_handlers.h"
#include "tray/hook_wheel_source.h"
#include "tray/mouse_control.h"
#include "tray/percent_indicator.h"
#include "tray/text_tray_icon.h"
#include "tray/tray_menu.h"
#include "ui/color_dialog.h"
#include "ui/popup_menu.h"
#include "ui/timer.h"

namespace dimwell {

// The brightness loop's period, counted from the end of the previous tick: short enough that a
// wheel notch reaches the screen without a noticeable lag.
inline constexpr uint32_t kBrightnessTickMs = 100;
// The tray number's font as designed; start-up replaces face, height and colour.
inline constexpr const char* kTrayDesignFont = "Trebuchet MS";
inline constexpr int kTrayDesignFontHeight = -9;
// The program's own resource holding the icon font ("Font Awesome 5 Free Solid").
inline constexpr int kIconFontResource = 1;

class TController : public SettingsForm {
 public:
  TController(const platform::Platform& platform, AppState& state, TApplication& application);
  TController(const TController&) = delete;
  TController& operator=(const TController&) = delete;

  // The start-up sequence; called once by the program entry.
  void Startup();

  // The window's close event: hides the window while running, finishes the shutdown once
  // RunState has dropped to 0 or below.
  void FormClose(ui::CloseAction& action);
  // Tray menu items.
  void OnExitChosen();
  void OnSettingsChosen();
  void Restart();
  void RestartProgram();
  // The session may end: nothing acts any more afterwards.
  bool WMQueryEndSession();

  void DBGSend(std::string_view str) { log_.DBGSend(str); }

  // Discovery steps of start-up.
  void GetDevices() { discovery_.GetDevices(); }
  void GetExternalMonitors() { discovery_.GetExternalMonitors(); }
  // One call that brings the active device (and synchronised devices) to a value.
  bool SetBrightness(int brightness) { return brightness_.SetBrightness(brightness); }
  bool UpdateBrightness(const std::string& n, int brightness) {
    return brightness_.UpdateBrightness(n, brightness);
  }
  void ValueChange(int i, bool init) { target_.ValueChange(i, init); }
  void Timer1Timer() { loop_.Timer1Timer(); }

  // Chooses the interface language and sets every text.
  void LangDetector() { dimwell::LangDetector(ctx_, *this); }

  // Tray indicator.
  void RefreshIndicatorFont();
  void BuildMenu() { menu_.BuildMenu(); }
  TrayMenu& Menu() { return menu_; }
  MouseControl& Mouse() { return mouse_; }
  // The mouse hook that hears the wheel over the icon; null where the tray reports the wheel.
  HookWheelSource* WheelHook() { return wheelHook_ ? &*wheelHook_ : nullptr; }

  // Stored settings read at start-up: first what discovery and drawing need, then the rest.
  void PrereadOptions();
  void readOptions();
  // Settings window handlers.
  void CheckBox1Click() { settings_.CheckBox1Click(); }
  void CheckBox2Click() { settings_.CheckBox2Click(); }
  void CheckBox3Click() { settings_.CheckBox3Click(); }
  void CheckBox4Click() { settings_.CheckBox4Click(); }
  void CheckBox5Click() { settings_.CheckBox5Click(); }
  void CheckBox6Click() { settings_.CheckBox6Click(); }
  void Edit1Change() { settings_.Edit1Change(); }
  void Button1Click() { settings_.Button1Click(); }
  void ComboBox1Change() { settings_.ComboBox1Change(); }
  void ComboBox2Change() { settings_.ComboBox2Change(); }
  void ComboBox3Change() { settings_.ComboBox3Change(); }

  ServiceLog& ServiceLogger() { return log_; }
  TickGate& Gate() { return gate_; }

  // Non-visual components of the window.
  ui::TTimer Timer1;
  ui::TPopupMenu trayMenu;
  TTextTrayIcon trayIcon;
  ui::TColorDialog ColorDialog1;

 private:
  // Runs one start-up step; an error it does not handle itself is logged and start-up goes on.
  void RunStartupStep(std::string_view name, const std::function<void()>& step);
  void ReleaseResources();
  void BindHandlers();
  void BindSettingsHandlers();
  void InitGlobals();

  const platform::Platform& platform_;
  AppState& state_;
  TApplication& application_;
  ServiceLog log_;
  // The platform's guards around native callbacks report to this program's log while it lives.
  LastResortLog lastResort_;
  Context ctx_;
  TickGate gate_;
  PercentIndicator trayNumber_;
  Discovery discovery_;
  BrightnessControl brightness_;
  TargetValue target_;
  TrayMenu menu_;
  BrightnessLoop loop_;
  MouseControl mouse_;
  std::optional<HookWheelSource> wheelHook_;
  SettingsHandlers settings_;
};

}  // namespace dimwell
