#include "app/controller.h"

#include <string>

#include "core/error_policy.h"
#include "core/utils.h"
#include "settings/settings_store.h"
#include "tray/indicator_refresh.h"

namespace dimwell {

AppController::AppController(const platform::Platform& platform, ScreenDetector& detector,
                             AppState& state, Application& application,
                             SettingsStore& settingsStore)
    : brightnessTimer(platform.loop, kBrightnessTickMs),
      trayIcon(platform.tray, platform.loop, platform.text),
      colorDialog(platform.colorDialog),
      platform_(platform),
      detector_(detector),
      state_(state),
      application_(application),
      log_(platform.system),
      lastResort_(log_),
      ctx_{state, log_, platform},
      settingsStore_(settingsStore),
      gate_(state.tickInProgress, log_),
      screenWorkers_(ctx_, screens_),
      brightness_(ctx_, screenWorkers_, [this] { return settings_.sync; }),
      target_(ctx_, trayIcon, [this] { loop_.Wake(); }),
      menu_(
          ctx_, trayMenu, trayIcon, gate_, brightness_, target_,
          [this] { return settings_.hideInactive; },
          {[this] { OnSettingsChosen(); }, [this] { OnRestartChosen(); },
           [this] { OnExitChosen(); }},
          [this] { SaveActiveScreen(ctx_, settingsStore_, settings_); },
          [this] {
            loop_.Wake();
            // A choice that failed disables the screen it could not read.
            rediscovery_.RetryDisabledLater();
          }),
      loop_(
          ctx_, brightness_, target_, gate_, brightnessTimer, [this] { return settings_.track; },
          [this] {
            menu_.Rebuild();
            // The loop disabled a screen that kept failing.
            rediscovery_.RetryDisabledLater();
          },
          [this] { SaveActiveScreen(ctx_, settingsStore_, settings_); }),
      mouse_(
          ctx_, target_, [this](platform::ScreenPoint at) { trayMenu.Popup(platform_.tray, at); },
          [this] { return settings_.invertWheel; }, [this] { return settings_.step; }),
      settingsWindow_(ctx_, *this, settings_, settingsStore, trayIcon, colorDialog,
                      [this] { RefreshIndicatorFont(); }),
      rediscovery_(ctx_, detector, screens_, screenWorkers_, brightness_, gate_,
                   {[this] { return settings_.modelNames; },
                    [this] { return settings_.activeScreen; }, [this] { menu_.Rebuild(); }}) {
  // Where the shell does not report the wheel over the icon, the mouse hook hears it.
  if (platform.mouseHook != nullptr) {
    wheelHook_.emplace(
        ctx_, platform.tray, *platform.mouseHook,
        [this] { return mouse_.ControlledDevice().has_value(); },
        [this](int notches) { mouse_.OnWheelOverIcon(notches); },
        [this] { trayIcon.PointerLeft(); });
  }
  window.SetCaption(kApplicationTitle);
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
void AppController::BindHandlers() {
  // The tick guards its own parts and re-arms the timer; this guard catches only a failed re-arm.
  brightnessTimer.SetOnTimer(Guarded(log_, kTickWhere, [this] { loop_.OnBrightnessTick(); }));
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
      [this](const std::function<void()>& click) { RunGuarded(log_, kMenuItemWhere, click); });
  window.SetOnClose(Guarded(log_, "Window handler FormClose",
                            [this](ui::CloseAction& action) { OnWindowClose(action); }));
  window.SetOnClosed([this] { application_.Terminate(); });
  window.SetOnQueryEndSession(Guarded(log_, "Window handler WMQueryEndSession",
                                      [this](bool& mayEnd) { mayEnd = OnSessionEnding(); }));
  BindSettingsHandlers();
}

void AppController::BindSettingsHandlers() {
  const auto guarded = [this](std::string_view name, void (SettingsHandlers::*handler)()) {
    // An option may give the sleeping brightness loop work (synchronisation, tracking).
    return Guarded(log_, "Settings handler " + std::string(name), [this, handler] {
      (settingsWindow_.*handler)();
      loop_.Wake();
    });
  };
  autostartBox.SetOnClick(guarded("OnAutostartToggled", &SettingsHandlers::OnAutostartToggled));
  syncBox.SetOnClick(guarded("OnSyncToggled", &SettingsHandlers::OnSyncToggled));
  trackBox.SetOnClick(guarded("OnTrackToggled", &SettingsHandlers::OnTrackToggled));
  modelNamesBox.SetOnClick(guarded("OnModelNamesToggled", &SettingsHandlers::OnModelNamesToggled));
  hideInactiveBox.SetOnClick(
      guarded("OnHideInactiveToggled", &SettingsHandlers::OnHideInactiveToggled));
  invertWheelBox.SetOnClick(
      guarded("OnInvertWheelToggled", &SettingsHandlers::OnInvertWheelToggled));
  colorEdit.SetOnChange(guarded("OnColorEdited", &SettingsHandlers::OnColorEdited));
  colorButton.SetOnClick(guarded("OnColorButtonClicked", &SettingsHandlers::OnColorButtonClicked));
  stepList.SetOnChange(guarded("OnStepChosen", &SettingsHandlers::OnStepChosen));
  languageList.SetOnChange(guarded("OnLanguageChosen", &SettingsHandlers::OnLanguageChosen));
  fontList.SetOnChange(guarded("OnFontChosen", &SettingsHandlers::OnFontChosen));
}

void AppController::RunStartupStep(std::string_view name, const std::function<void()>& step) {
  RunGuarded(log_, "Start-up step " + std::string(name), step);
}

void AppController::DetectScreens() {
  // The model option is read as discovery reaches the monitors: LoadSettingsBeforeDiscovery has set
  // it.
  screens_ = detector_.Detect(ctx_, settings_.modelNames,
                              [this](std::string_view name, const std::function<void()>& step) {
                                RunStartupStep(name, step);
                              });
}

void AppController::ResetRunState() {
  state_.iconFontHandle = platform_.shell.AddPrivateFont(kIconFontResource);
  if (state_.iconFontHandle == 0) log_.Write("] ERROR!  Could not load the icon font");
  state_.tickInProgress = false;
  state_.store = std::make_unique<Assoc>();
  settings_ = Settings{};
  state_.trackCounter = 1;
  state_.valueBeforeDim = 0;
  state_.activeTarget = -1;
  state_.mouseHook = 0;
  state_.activeKey.clear();
  state_.syncedValue = -1;
}

void AppController::Startup() {
  // Not a guarded step: every step after it relies on the store.
  ResetRunState();
  // The model and hiding flags steer discovery, the face the first refresh of the indicator.
  RunStartupStep("PrereadOptions", [this] { LoadSettingsBeforeDiscovery(); });
  RunStartupStep("Rend", [this] { RefreshIndicatorFont(); });
  DetectScreens();
  // After discovery: the stored active device is taken only when it was found and is active.
  RunStartupStep("readOptions", [this] { LoadSettingsAfterDiscovery(); });
  // After LoadSettingsAfterDiscovery, which selects the stored language; before the menu is built,
  // which captions the menu with the words it sets.
  RunStartupStep("LangDetector", [this] { ChooseLanguage(ctx_, *this); });
  // Building the tray menu ends start-up: from here on the mouse and the timer act.
  RunStartupStep("BuildMenu", [this] { menu_.Rebuild(); });
  RunStartupStep("ShowIcon", [this] { trayIcon.SetIconVisible(true); });
  RunStartupStep("StartTimer", [this] { brightnessTimer.SetEnabled(true); });
  RunStartupStep("Dump", [this] {
    log_.Write("] Dump:", state_.store->Dump(platform_.locale, false, "", false));
  });
  // From here on the screens are followed as they come and go.
  if (platform_.screenChanges != nullptr) {
    RunStartupStep("WatchScreens", [this] {
      platform_.screenChanges->SetOnNotice(
          Guarded(log_, "Screen change notice", [this] { rediscovery_.OnNotice(); }));
    });
  }
}

void AppController::OnWindowClose(ui::CloseAction& action) {
  if (!state_.IsClosing()) {
    // The close button only hides the window; the program lives on in the notification area.
    action = ui::CloseAction::None;
    window.Hide();
    return;
  }
  if (wheelHook_) wheelHook_->RemoveWheelHook();
  if (gate_.InTick()) {
    // Closing was requested from inside a tick; finish once the tick has let go of the devices.
    action = ui::CloseAction::None;
    gate_.RunWhenIdle("Deferred window close", [this] { window.Close(); });
    if (giveUpTimer_ == 0) {
      giveUpTimer_ = platform_.loop.SetTimer(
          platform::kWorkerStopWaitMs,
          Guarded(log_, "Giving up device work at the end", [this] { GiveUpDeviceWork(); }));
    }
    return;
  }
  ReleaseResources();
}

void AppController::GiveUpDeviceWork() {
  // The workers go first, so that no outcome resumes the work given up; ending that work ends the
  // tick, and the close deferred to its end follows.
  screenWorkers_.Stop();
  menu_.Abandon();
  loop_.Abandon();
}

void AppController::ReleaseResources() {
  platform_.loop.KillTimer(giveUpTimer_);
  rediscovery_.Stop();
  if (platform_.screenChanges != nullptr) platform_.screenChanges->SetOnNotice({});
  state_.store.reset();
  if (state_.iconFontHandle != 0) platform_.shell.RemovePrivateFont(state_.iconFontHandle);
  state_.iconFontHandle = 0;
  trayIcon.SetIconVisible(false);
}

void AppController::LoadSettingsBeforeDiscovery() {
  if (!SettingsMayAct(state_)) return;
  dimwell::LoadSettingsBeforeDiscovery(ctx_, settingsStore_, settings_);
  settingsWindow_.ShowSettings();
}

void AppController::LoadSettingsAfterDiscovery() {
  if (!SettingsMayAct(state_)) return;
  dimwell::LoadSettingsAfterDiscovery(ctx_, settingsStore_, settings_);
  settingsWindow_.ShowSettings();
  const ColorValue color = HexToColor(settings_.colorText);
  colorDialog.SetColor(color);
  trayIcon.Font().SetColor(color);
}

void AppController::RefreshIndicatorFont() {
  dimwell::RefreshIndicatorFont(trayIcon, settings_.font, platform_.tray, platform_.text, state_);
}

void AppController::OnExitChosen() {
  if (state_.IsClosing()) return;
  state_.runState = kRunClosing;
  window.Close();
}

void AppController::OnSettingsChosen() {
  if (state_.IsClosing()) return;
  window.BringToFront();
}

void AppController::OnRestartChosen() {
  if (state_.IsClosing()) return;
  SaveActiveScreen(ctx_, settingsStore_, settings_);
  state_.runState = kRunClosing;
  // The new instance discovers the devices and reads the settings on its own; whether it started
  // does not change that this one ends.
  platform_.shell.OpenFile(platform_.system.ExecutablePath());
  window.Close();
}

bool AppController::OnSessionEnding() {
  if (!state_.IsClosing()) state_.runState = kRunClosing;
  return true;
}

}  // namespace dimwell
