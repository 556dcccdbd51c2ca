#include "app/controller.h"

#include <exception>

#include "settings/settings_store.h"
#include "tray/indicator_refresh.h"

namespace dimwell {

TController::TController(const platform::Platform& platform, AppState& state,
                         TApplication& application)
    : Timer1(platform.loop, kBrightnessTickMs),
      TextTrayIcon1(platform.tray, platform.loop, platform.text),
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
      mouse_(ctx_, platform.tray, platform.mouseHook, target_,
             [this](platform::ScreenPoint at) { PopupMenu1.Popup(platform_.tray, at); }) {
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
  log_.SetOnAppend([this](const std::string& entry) { Log.Append(entry); });
}

void TController::RunStartupStep(std::string_view name, const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception& e) {
    log_.Write("] ERROR!  Start-up step ", name, " failed: ", e.what());
  }
}

void TController::Startup() {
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

  RunStartupStep("Rend", [this] { Rend(); });
  RunStartupStep("GetDevices", [this] { GetDevices(); });
  RunStartupStep("GetExternalMonitors", [this] { GetExternalMonitors(); });
  // Building the tray menu ends start-up: from here on the mouse and the timer act.
  RunStartupStep("BuildMenu", [this] { BuildMenu(); });
  TextTrayIcon1.SetIconVisible(true);
  Timer1.SetEnabled(true);
  log_.Write("] Dump:", state_.Store->Dump(false, "", false));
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
