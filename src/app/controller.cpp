#include "app/controller.h"

#include <exception>

#include "settings/settings_store.h"
#include "tray/indicator_refresh.h"

namespace dimwell {

TController::TController(const platform::Platform& platform, AppState& state,
                         TApplication& application)
    : Timer1(platform.loop, kBrightnessTickMs),
      TextTrayIcon1(platform.tray, platform.loop, platform.text),
      ColorDialog1(platform.colorDialog),
      platform_(platform),
      state_(state),
      application_(application),
      log_(platform.system),
      ctx_{state, log_, platform},
      gate_(state.TimerBusy),
      discovery_(ctx_, CheckBox4),
      brightness_(ctx_, CheckBox2),
      target_(ctx_, TextTrayIcon1),
      menu_(ctx_, PopupMenu1, TextTrayIcon1, gate_, brightness_, target_, CheckBox5,
            {[this] { Settinger(); }, [this] { Restart(); }, [this] { Exiter(); }}),
      loop_(ctx_, brightness_, target_, gate_, Timer1, CheckBox3, [this] { BuildMenu(); }),
      mouse_(
          ctx_, platform.tray, platform.mouseHook, target_,
          [this](platform::ScreenPoint at) { PopupMenu1.Popup(platform_.tray, at); },
          [this] { TextTrayIcon1.PointerLeft(); }),
      settings_(ctx_, *this, TextTrayIcon1, ColorDialog1, [this] { Rend(); }) {
  Form.SetCaption(kApplicationTitle);
  Timer1.SetOnTimer([this] { Timer1Timer(); });
  TextTrayIcon1.Font().SetName(kTrayDesignFont);
  TextTrayIcon1.Font().SetHeight(kTrayDesignFontHeight);
  TextTrayIcon1.Font().SetColor(kColorWhite);
  TextTrayIcon1.SetColor(kColorNone);
  TextTrayIcon1.SetBorderColor(kColorNone);
  TextTrayIcon1.SetOnMouseEnter([this] { TextTrayIcon1MouseEnter(); });
  TextTrayIcon1.SetOnMouseUp([this](platform::MouseButton button, platform::ScreenPoint at) {
    TextTrayIcon1MouseUp(button, at);
  });
  Form.SetOnClose([this](ui::CloseAction& action) { FormClose(action); });
  Form.SetOnClosed([this] { application_.Terminate(); });
  log_.AddListener([this](const std::string& entry) { Log.Append(entry); });
  BindSettingsHandlers();
}

void TController::BindSettingsHandlers() {
  CheckBox1.SetOnClick([this] { CheckBox1Click(); });
  CheckBox2.SetOnClick([this] { CheckBox2Click(); });
  CheckBox3.SetOnClick([this] { CheckBox3Click(); });
  CheckBox4.SetOnClick([this] { CheckBox4Click(); });
  CheckBox5.SetOnClick([this] { CheckBox5Click(); });
  Edit1.SetOnChange([this] { Edit1Change(); });
  Button1.SetOnClick([this] { Button1Click(); });
  ComboBox1.SetOnChange([this] { ComboBox1Change(); });
  ComboBox2.SetOnChange([this] { ComboBox2Change(); });
  ComboBox3.SetOnChange([this] { ComboBox3Change(); });
}

void TController::RunStartupStep(std::string_view name, const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception& e) {
    log_.Write("] ERROR!  Start-up step ", name, " failed: ", e.what());
  }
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
  RunStartupStep("GetDevices", [this] { GetDevices(); });
  RunStartupStep("GetExternalMonitors", [this] { GetExternalMonitors(); });
  // After discovery: the stored active device is taken only when it was found and is active.
  RunStartupStep("readOptions", [this] { readOptions(); });
  // After readOptions, which selects the stored language; before BuildMenu, which captions the
  // menu with the words it sets.
  RunStartupStep("LangDetector", [this] { LangDetector(); });
  // Building the tray menu ends start-up: from here on the mouse and the timer act.
  RunStartupStep("BuildMenu", [this] { BuildMenu(); });
  RunStartupStep("ShowIcon", [this] { TextTrayIcon1.SetIconVisible(true); });
  RunStartupStep("StartTimer", [this] { Timer1.SetEnabled(true); });
  RunStartupStep("Dump", [this] { log_.Write("] Dump:", state_.Store->Dump(false, "", false)); });
}

void TController::FormClose(ui::CloseAction& action) {
  if (state_.RunState > 0) {
    // The close button only hides the window; the program lives on in the notification area.
    action = ui::CloseAction::None;
    Form.Hide();
    return;
  }
  UnHook();
  if (gate_.InTick()) {
    // Closing was requested from inside a tick; finish once the tick has let go of the devices.
    action = ui::CloseAction::None;
    gate_.RunWhenIdle([this] { Form.Close(); });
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
  if (state_.RunState <= 0) return;
  state_.RunState = kRunClosing;
  Form.Close();
}

void TController::Settinger() {
  if (state_.RunState <= 0) return;
  Form.BringToFront();
}

void TController::Restart() {
  RestartProgram();
}

void TController::RestartProgram() {
  if (state_.RunState <= 0) return;
  SaveActMon(ctx_);
  state_.RunState = kRunClosing;
  // The new instance discovers the devices and reads the settings on its own; whether it started
  // does not change that this one ends.
  platform_.shell.OpenFile(platform_.system.ExecutablePath());
  Form.Close();
}

bool TController::WMQueryEndSession() {
  if (state_.RunState > 0) state_.RunState = kRunClosing;
  return true;
}

}  // namespace dimwell
