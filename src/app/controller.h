// TController: the settings window and the hub of the program. It owns the window's controls and
// the non-visual components, and its methods and handlers are the program's logic; the work
// itself is done by the subsystem objects it holds.
#pragma once

#include <functional>
#include <string_view>

#include "app/application.h"
#include "brightness/brightness_control.h"
#include "core/context.h"
#include "core/tick_gate.h"
#include "devices/discovery.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/timer.h"

namespace dimwell {

// The brightness loop's period, counted from the end of the previous tick: short enough that a
// wheel notch reaches the screen without a noticeable lag.
inline constexpr uint32_t kBrightnessTickMs = 100;
// The program's own RCDATA resource holding the icon font ("Font Awesome 5 Free Solid").
inline constexpr int kIconFontResource = 1;

class TController {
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
  void Exiter();
  void Settinger();
  void Restart();
  void RestartProgram();
  // WM_QUERYENDSESSION: the session may end; nothing acts any more afterwards.
  bool WMQueryEndSession();

  void DBGSend(std::string_view str) { log_.DBGSend(str); }

  // Discovery steps of start-up.
  void GetDevices() { discovery_.GetDevices(); }
  void GetExternalMonitors() { discovery_.GetExternalMonitors(); }
  // One call that brings the active device (and synchronised devices) to a value.
  bool SetBrightness(int brightness) { return brightness_.SetBrightness(brightness); }

  ServiceLog& ServiceLogger() { return log_; }
  const Context& Ctx() const { return ctx_; }
  TickGate& Gate() { return gate_; }

  // Controls of the settings window, named as the window's designer named them.
  ui::TForm Form;
  ui::TCheckBox CheckBox1{"CheckBox1", {15, 27, 256, 17}};   // autostart
  ui::TCheckBox CheckBox2{"CheckBox2", {15, 47, 256, 17}};   // synchronise brightness
  ui::TCheckBox CheckBox3{"CheckBox3", {15, 67, 256, 17}};   // track brightness
  ui::TCheckBox CheckBox4{"CheckBox4", {15, 87, 256, 17}};   // identify monitor model
  ui::TCheckBox CheckBox5{"CheckBox5", {15, 107, 256, 17}};  // hide inactive devices
  ui::TMemo Log{"Log"};
  ui::TTimer Timer1;

 private:
  // Runs one start-up step; an error it does not handle itself is logged and start-up goes on.
  void RunStartupStep(std::string_view name, const std::function<void()>& step);
  void ReleaseResources();

  const platform::Platform& platform_;
  AppState& state_;
  TApplication& application_;
  ServiceLog log_;
  Context ctx_;
  TickGate gate_;
  Discovery discovery_;
  BrightnessControl brightness_;
};

}  // namespace dimwell
