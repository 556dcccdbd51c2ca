#include "app/controller.h"

#include <string>

#include "core/error_policy.h"
#include "settings/settings_store.h"
#include "tray/indicator_refresh.h"

namespace dimwell {

TController::TController(const platform::Platform& platform, ScreenDetector& detector,
                         AppState& state, TApplication& application)
    : Timer1(platform.loop, kBrightnessTickMs),
      TextTrayIcon1(platform.tray, platform.loop, platform.text),
      ColorDialog1(platform.colorDialog),
      platform_(platform),
      detector_(detector),
      state_(state),
      application_(application),
      log_(platform.system),
      lastResort_(log_),
      ctx_{state, log_, platform},
      gate_(state.TimerBusy, log_),
      brightness_(ctx_, screens_, CheckBox2.CheckedGetter()),
      target_(ctx_, TextTrayIcon1),
      menu_(ctx_, PopupMenu1, TextTrayIcon1, gate_, brightness_, target_, CheckBox5.CheckedGetter(),
            {[this] { Settinger(); }, [this] { Restart(); }, [this] { Exiter(); }},
            [this] { SaveActMon(ctx_); }),
      loop_(
          ctx_, brightness_, target_, gate_, Timer1, CheckBox3.CheckedGetter(),
          [this] { BuildMenu(); }, [this] { SaveActMon(ctx_); }),
      mouse_(
          ctx_, platform.tray, platform.mouseHook, target_,
          [this](platform::ScreenPoint at) { PopupMenu1.Popup(platform_.tray, at); },
          [this] { TextTrayIcon1.PointerLeft(); }, CheckBox6.CheckedGetter()),
      settings_(ctx_, *this, TextTrayIcon1, ColorDialog1, [this] { Rend(); }) {
  Form.SetCaption(kApplicationTitle);
  TextTrayIcon1.Font().SetName(kTrayDesignFont);
  TextTrayIcon1.Font().SetHeight(kTrayDesignFontHeight);
  TextTrayIcon1.Font().SetColor(kColorWhite);
  TextTrayIcon1.SetColor(kColorNone);
  TextTrayIcon1.SetBorderColor(kColorNone);
  log_.AddListener([this](const std::string& entry) { Log.Append(entry); });
  BindHandlers();
}

// Every entry into the program's logic is attached here, each through the error policy under the
// name of its handler.
void TController::BindHandlers() {
  // The tick guards its own parts and re-arms the timer; this guard catches only a failed re-arm.
  Timer1.SetOnTimer(Guarded(log_, kTickWhere, [this] { loop_.OnBrightnessTick(); }));
  TextTrayIcon1.SetOnMouseEnter(Guarded(log_, "Tray icon handler TextTrayIcon1MouseEnter",
                                        [this] { TextTrayIcon1MouseEnter(); }));
  TextTrayIcon1.SetOnMouseUp(
      Guarded(log_, "Tray icon handler TextTrayIcon1MouseUp",
              [this](platform::MouseButton button, platform::ScreenPoint at) {
                TextTrayIcon1MouseUp(button, at);
              }));
  // The items are made anew by every rebuild; the menu runs each one's click through this.
  PopupMenu1.SetOnItemClick(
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

void TController::DetectScreens() {
  // The model option is read as discovery reaches the monitors: PrereadOptions has set it.
  screens_ = detector_.Detect(ctx_, CheckBox4.Checked(),
                              [this](std::string_view name, const std::function<void()>& step) {
                                RunStartupStep(name, step);
                              });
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
  RunStartupStep("Rend", [this] { Rend(); });
  DetectScreens();
  // After discovery: the stored active device is taken only when it was found and is active.
  RunStartupStep("readOptions", [this] { readOptions(); });
  // After readOptions, which selects the stored language; before BuildMenu, which captions the
  // menu with the words it sets.
  RunStartupStep("LangDetector", [this] { LangDetector(); });
  // Building the tray menu ends start-up: from here on the mouse and the timer act.
  RunStartupStep("BuildMenu", [this] { BuildMenu(); });
  RunStartupStep("ShowIcon", [this] { TextTrayIcon1.SetIconVisible(true); });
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
  UnHook();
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
  TextTrayIcon1.SetIconVisible(false);
}

void TController::PrereadOptions() {
  dimwell::PrereadOptions(ctx_, *this);
}

void TController::readOptions() {
  dimwell::readOptions(ctx_, *this, TextTrayIcon1);
}

void TController::Rend() {
  dimwell::Rend(TextTrayIcon1, ComboBox3.Text(), platform_.tray, platform_.text, state_);
}

void TController::Exiter() {
  if (state_.IsClosing()) return;
  state_.RunState = kRunClosing;
  Form.Close();
}

void TController::Settinger() {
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
