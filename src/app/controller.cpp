#include "app/controller.h"

#include <string>

#include "core/error_policy.h"
#include "core/utils.h"
#include "settings/settings_store.h"
#include "tray/indicator_refresh.h"

namespace dimwell {

TController::TController(const platform::Platform& platform, ScreenDetector& detector,
                         AppState& state, TApplication& application, SettingsStore& settingsStore)
    : Timer1(platform.loop, kBrightnessTickMs),
      trayIcon(platform.tray, platform.loop, platform.text),
      ColorDialog1(platform.colorDialog),
      platform_(platform),
      detector_(detector),
      state_(state),
      application_(application),
      log_(platform.system),
      lastResort_(log_),
      ctx_{state, log_, platform},
      settingsStore_(settingsStore),
      gate_(state.TimerBusy, log_),
      brightness_(ctx_, screens_, [this] { return settings_.sync; }),
      target_(ctx_, trayIcon),
      menu_(
          ctx_, trayMenu, trayIcon, gate_, brightness_, target_,
          [this] { return settings_.hideInactive; },
          {[this] { OnSettingsChosen(); }, [this] { Restart(); }, [this] { OnExitChosen(); }},
          [this] { SaveActMon(ctx_, settingsStore_, settings_); }),
      loop_(
          ctx_, brightness_, target_, gate_, Timer1, [this] { return settings_.track; },
          [this] { BuildMenu(); }, [this] { SaveActMon(ctx_, settingsStore_, settings_); }),
      mouse_(
          ctx_, target_, [this](platform::ScreenPoint at) { trayMenu.Popup(platform_.tray, at); },
          [this] { return settings_.invertWheel; }, [this] { return settings_.step; }),
      settingsWindow_(ctx_, *this, settings_, settingsStore, trayIcon, ColorDialog1,
                      [this] { RefreshIndicatorFont(); }) {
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
  log_.AddListener([this](const std::string& entry) { serviceLog.Append(entry); });
  BindHandlers();
}

// Every entry into the program's logic is attached here, each through the error policy under the
// name of its handler.
void TController::BindHandlers() {
  // The tick guards its own parts and re-arms the timer; this guard catches only a failed re-arm.
  Timer1.SetOnTimer(Guarded(log_, kTickWhere, [this] { loop_.OnBrightnessTick(); }));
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
  autostartBox.SetOnClick(guarded("OnAutostartToggled", &TController::OnAutostartToggled));
  syncBox.SetOnClick(guarded("OnSyncToggled", &TController::OnSyncToggled));
  trackBox.SetOnClick(guarded("OnTrackToggled", &TController::OnTrackToggled));
  modelNamesBox.SetOnClick(guarded("OnModelNamesToggled", &TController::OnModelNamesToggled));
  hideInactiveBox.SetOnClick(guarded("OnHideInactiveToggled", &TController::OnHideInactiveToggled));
  invertWheelBox.SetOnClick(guarded("OnInvertWheelToggled", &TController::OnInvertWheelToggled));
  colorEdit.SetOnChange(guarded("OnColorEdited", &TController::OnColorEdited));
  colorButton.SetOnClick(guarded("OnColorButtonClicked", &TController::OnColorButtonClicked));
  stepList.SetOnChange(guarded("OnStepChosen", &TController::OnStepChosen));
  languageList.SetOnChange(guarded("OnLanguageChosen", &TController::OnLanguageChosen));
  fontList.SetOnChange(guarded("OnFontChosen", &TController::OnFontChosen));
}

void TController::RunStartupStep(std::string_view name, const std::function<void()>& step) {
  RunGuarded(log_, "Start-up step " + std::string(name), step);
}

void TController::DetectScreens() {
  // The model option is read as discovery reaches the monitors: PrereadOptions has set it.
  screens_ = detector_.Detect(ctx_, settings_.modelNames,
                              [this](std::string_view name, const std::function<void()>& step) {
                                RunStartupStep(name, step);
                              });
}

void TController::InitGlobals() {
  state_.FontHandle = platform_.shell.AddPrivateFont(kIconFontResource);
  if (state_.FontHandle == 0) log_.Write("] ERROR!  Could not load the icon font");
  state_.TimerBusy = false;
  state_.Store = std::make_unique<TAssoc>();
  settings_ = Settings{};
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
  DetectScreens();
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
  if (!SettingsMayAct(state_)) return;
  dimwell::PrereadOptions(ctx_, settingsStore_, settings_);
  settingsWindow_.ShowSettings();
}

void TController::readOptions() {
  if (!SettingsMayAct(state_)) return;
  dimwell::readOptions(ctx_, settingsStore_, settings_);
  settingsWindow_.ShowSettings();
  const TColor color = HexToColor(settings_.colorText);
  ColorDialog1.SetColor(color);
  trayIcon.Font().SetColor(color);
}

void TController::RefreshIndicatorFont() {
  dimwell::RefreshIndicatorFont(trayIcon, settings_.font, platform_.tray, platform_.text, state_);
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
  SaveActMon(ctx_, settingsStore_, settings_);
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
