#include "app/controller.h"

#include <string>

#include "core/error_policy.h"
#include "settings/settings_store.h"
#include "tray/indicator_refresh.h"

namespace dimwell {

TController::TController(const platform::Platform& platform, AppState& state,
                         TApplication& application)
    : Timer1(platform.loop, kBrightnessTickMs),
      trayIcon(platform.tray, platform.loop, platform.text),
      ColorDialog1(platform.colorDialog),
      platform_(platform),
      state_(state),
      application_(application),
      log_(platform.system),
      lastResort_(log_),
      ctx_{state, log_, platform},
      gate_(state.TimerBusy, log_),
      trayNumber_(ctx_, trayIcon),
      discovery_(ctx_, CheckBox4.CheckedGetter()),
      brightness_(ctx_, CheckBox2.CheckedGetter()),
      target_(ctx_, trayNumber_),
      menu_(ctx_, trayMenu, trayIcon, gate_, brightness_, target_, CheckBox5.CheckedGetter(),
            {[this] { OnSettingsChosen(); }, [this] { Restart(); }, [this] { OnExitChosen(); }},
            [this] { SaveActMon(ctx_); }),
      loop_(
          ctx_, brightness_, target_, gate_, Timer1, CheckBox3.CheckedGetter(),
          [this] { BuildMenu(); }, [this] { SaveActMon(ctx_); }),
      mouse_(
          ctx_, target_, [this](platform::ScreenPoint at) { trayMenu.Popup(platform_.tray, at); },
          CheckBox6.CheckedGetter()),
      settings_(ctx_, *this, trayIcon, ColorDialog1, [this] { RefreshIndicatorFont(); }) {
  // Where the shell does not report the wheel over the icon, the mouse hook hears it.
  if (platform.mouseHook != nullptr) {
    wheelHook_.emplace(
        ctx_, platform.tray, *platform.mouseHook,
        [this] { return mouse_.ControlledDevice().has_value(); },
        [this](int notches) { mouse_.OnWheelOverIcon(notches); },
        [this] { trayIcon.PointerLeft(); });
  }
  Form.SetCaption(kApplicationTitle);
  trayIcon.Font().SetName(kTrayDesignFont);
  trayIcon.Font().SetHeight(kTrayDesignFontHeight);
  trayIcon.Font().SetColor(kColorWhite);
  trayIcon.SetColor(kColorNone);
  trayIcon.SetBorderColor(kColorNone);
  log_.AddListener([this](const std::string& entry) { Log.Append(entry); });
  BindHandlers();
}

// Every entry into the program's logic is attached here, each through the error policy under the
// name of its handler.
void TController::BindHandlers() {
  // The tick guards its own parts and re-arms the timer; this guard catches only a failed re-arm.
  Timer1.SetOnTimer(Guarded(log_, kTickWhere, [this] { Timer1Timer(); }));
  if (wheelHook_) {
    trayIcon.SetOnMouseEnter(Guarded(log_, "Tray icon handler TextTrayIcon1MouseEnter",
                                     [this] { wheelHook_->OnPointerOverIcon(); }));
  }
  trayIcon.SetOnWheel(Guarded(log_, "Tray icon handler OnWheelOverIcon",
                              [this](int notches) { mouse_.OnWheelOverIcon(notches); }));
  trayIcon.SetOnMouseUp(Guarded(log_, "Tray icon handler TextTrayIcon1MouseUp",
                                [this](platform::MouseButton button, platform::ScreenPoint at) {
                                  mouse_.OnIconClicked(button, at);
                                }));
  // The items are made anew by every rebuild; the menu runs each one's click through this.
  trayMenu.SetOnItemClick(
      [this](const std::function<void()>& click) { RunGuarded(log_, "Tray menu item", click); });
  Form.SetOnClose(Guarded(log_, "Window handler FormClose",
                          [this](ui::CloseAction& action) { FormClose(action); }));
  Form.SetOnClosed([this] { application_.Terminate(); });
  Form.SetOnQueryEndSession(Guarded(log_, "Window handler WMQueryEndSession",
                                    [this](bool& mayEnd) { mayEnd = WMQueryEndSession(); }));
  BindSettingsHandlers();
}

void TController::BindSettingsHandlers() {
  const auto guarded = [this](std::string_view name, void (TController::*handler)()) {
    return Guarded(log_, "Settings handler " + std::string(name),
                   [this, handler] { (this->*handler)(); });
  };
  CheckBox1.SetOnClick(guarded("CheckBox1Click", &TController::CheckBox1Click));
  CheckBox2.SetOnClick(guarded("CheckBox2Click", &TController::CheckBox2Click));
  CheckBox3.SetOnClick(guarded("CheckBox3Click", &TController::CheckBox3Click));
  CheckBox4.SetOnClick(guarded("CheckBox4Click", &TController::CheckBox4Click));
  CheckBox5.SetOnClick(guarded("CheckBox5Click", &TController::CheckBox5Click));
  CheckBox6.SetOnClick(guarded("CheckBox6Click", &TController::CheckBox6Click));
  Edit1.SetOnChange(guarded("Edit1Change", &TController::Edit1Change));
  Button1.SetOnClick(guarded("Button1Click", &TController::Button1Click));
  ComboBox1.SetOnChange(guarded("ComboBox1Change", &TController::ComboBox1Change));
  ComboBox2.SetOnChange(guarded("ComboBox2Change", &TController::ComboBox2Change));
  ComboBox3.SetOnChange(guarded("ComboBox3Change", &TController::ComboBox3Change));
}

void TController::RunStartupStep(std::string_view name, const std::function<void()>& step) {
  RunGuarded(log_, "Start-up step " + std::string(name), step);
}

void TController::InitGlobals() {
  state_.FontHandle = platform_.shell.AddPrivateFont(kIconFontResource);
  if (state_.FontHandle == 0) log_.Write("] ERROR!  Could not load the icon font");
  state_.TimerBusy = false;
  state_.Store = std::make_unique<TAssoc>();
  state_.Step = 5;
  state_.TrackCounter = 1;
  state_.SavedValue = 0;
  state_.CurValue = -1;
  state_.MouseHook = 0;
  state_.ActMon.clear();
  state_.AppliedValue = -1;
}

void TController::Startup() {
  // Not a guarded step: every step after it relies on Store.
  InitGlobals();
  // The model and hiding flags steer discovery, the face the first refresh of the indicator.
  RunStartupStep("PrereadOptions", [this] { PrereadOptions(); });
  RunStartupStep("Rend", [this] { RefreshIndicatorFont(); });
  RunStartupStep("GetDevices", [this] { GetDevices(); });
  RunStartupStep("GetExternalMonitors", [this] { GetExternalMonitors(); });
  // After discovery: the stored active device is taken only when it was found and is active.
  RunStartupStep("readOptions", [this] { readOptions(); });
  // After readOptions, which selects the stored language; before BuildMenu, which captions the
  // menu with the words it sets.
  RunStartupStep("LangDetector", [this] { LangDetector(); });
  // Building the tray menu ends start-up: from here on the mouse and the timer act.
  RunStartupStep("BuildMenu", [this] { BuildMenu(); });
  RunStartupStep("ShowIcon", [this] { trayIcon.SetIconVisible(true); });
  RunStartupStep("StartTimer", [this] { Timer1.SetEnabled(true); });
  RunStartupStep("Dump", [this] {
    log_.Write("] Dump:", state_.Store->Dump(platform_.locale, false, "", false));
  });
}

void TController::FormClose(ui::CloseAction& action) {
  if (!state_.IsClosing()) {
    // The close button only hides the window; the program lives on in the notification area.
    action = ui::CloseAction::None;
    Form.Hide();
    return;
  }
  if (wheelHook_) wheelHook_->RemoveWheelHook();
  if (gate_.InTick()) {
    // Closing was requested from inside a tick; finish once the tick has let go of the devices.
    action = ui::CloseAction::None;
    gate_.RunWhenIdle("Deferred window close", [this] { Form.Close(); });
    return;
  }
  ReleaseResources();
}

void TController::ReleaseResources() {
  state_.Store.reset();
  if (state_.FontHandle != 0) platform_.shell.RemovePrivateFont(state_.FontHandle);
  state_.FontHandle = 0;
  trayIcon.SetIconVisible(false);
}

void TController::PrereadOptions() {
  dimwell::PrereadOptions(ctx_, *this);
}

void TController::readOptions() {
  dimwell::readOptions(ctx_, *this, trayIcon);
}

void TController::RefreshIndicatorFont() {
  dimwell::RefreshIndicatorFont(trayIcon, ComboBox3.Text(), platform_.tray, platform_.text, state_);
}

void TController::OnExitChosen() {
  if (state_.IsClosing()) return;
  state_.RunState = kRunClosing;
  Form.Close();
}

void TController::OnSettingsChosen() {
  if (state_.IsClosing()) return;
  Form.BringToFront();
}

void TController::Restart() {
  RestartProgram();
}

void TController::RestartProgram() {
  if (state_.IsClosing()) return;
  SaveActMon(ctx_);
  state_.RunState = kRunClosing;
  // The new instance discovers the devices and reads the settings on its own; whether it started
  // does not change that this one ends.
  platform_.shell.OpenFile(platform_.system.ExecutablePath());
  Form.Close();
}

bool TController::WMQueryEndSession() {
  if (!state_.IsClosing()) state_.RunState = kRunClosing;
  return true;
}

}  // namespace dimwell
