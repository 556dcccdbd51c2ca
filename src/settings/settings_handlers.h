// The settings window's handlers: each control writes its value to the registry as soon as it
// changes, and the colour and font also take effect on the tray number at once.
//
// Every handler acts only while RunState > 0 and Store exists, opens its key with creation and,
// when that (or the write) fails, logs its own entry and changes nothing in the registry.
#pragma once

#include <functional>

#include "core/context.h"
#include "settings/settings_form.h"
#include "tray/text_tray_icon.h"
#include "ui/color_dialog.h"

namespace dimwell {

class SettingsHandlers {
 public:
  // `rend` refreshes the indicator font for the selected face (the controller's
  // RefreshIndicatorFont).
  SettingsHandlers(const Context& ctx, SettingsForm& form, TTextTrayIcon& icon,
                   ui::TColorDialog& colorDialog, std::function<void()> rend)
      : ctx_(ctx), form_(form), icon_(icon), colorDialog_(colorDialog), rend_(std::move(rend)) {}

  // Autostart: the quoted executable path under the Run key, or no value.
  void CheckBox1Click();
  // The flags "sync", "track", "model" and "hide": present while checked.
  void CheckBox2Click();
  void CheckBox3Click();
  void CheckBox4Click();
  void CheckBox5Click();
  void CheckBox6Click();
  // Every change of the colour text, each keystroke included: stored as typed, valid or not.
  void Edit1Change();
  // The colour picker; OK or Cancel, the text is rewritten as six upper-case digits.
  void Button1Click();
  // Step, language (applies at the next start) and indicator face.
  void ComboBox1Change();
  void ComboBox2Change();
  void ComboBox3Change();

 private:
  // The tray shows a number only while the active device is set and active.
  bool ShowsNumber() const;

  const Context& ctx_;
  SettingsForm& form_;
  TTextTrayIcon& icon_;
  ui::TColorDialog& colorDialog_;
  std::function<void()> rend_;
};

}  // namespace dimwell
