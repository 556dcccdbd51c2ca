// The settings window bound to the Settings value: the controls show it, and each control's change
// updates it and saves that one value at once (the colour and font also take effect on the tray
// number at once).
//
// Every handler acts only while runState > 0 and store exists. A value the store cannot save is
// reported by the store; the window and the Settings keep the change (the step excepted).
#pragma once

#include <functional>

#include "core/context.h"
#include "settings/settings.h"
#include "settings/settings_form.h"
#include "settings/settings_store.h"
#include "tray/text_tray_icon.h"
#include "ui/color_dialog.h"

namespace dimwell {

class SettingsHandlers {
 public:
  // `refreshFont` refreshes the indicator font for the selected face.
  SettingsHandlers(const Context& ctx, SettingsForm& form, Settings& settings, SettingsStore& store,
                   TextTrayIcon& icon, ui::ColorDialog& colorDialog,
                   std::function<void()> refreshFont)
      : ctx_(ctx),
        form_(form),
        settings_(settings),
        store_(store),
        icon_(icon),
        colorDialog_(colorDialog),
        refreshFont_(std::move(refreshFont)) {}

  // Sets every control to the Settings without taking it for a change of the user's. A font,
  // language or step the lists do not offer leaves its list without a selection.
  void ShowSettings();

  // Autostart: the program starts with the session while checked.
  void OnAutostartToggled();
  // The flags: stored while checked.
  void OnSyncToggled();
  void OnTrackToggled();
  void OnModelNamesToggled();
  void OnHideInactiveToggled();
  void OnInvertWheelToggled();
  // Every change of the colour text, each keystroke included: stored as typed, valid or not.
  void OnColorEdited();
  // The colour picker; OK or Cancel, the text is rewritten as six upper-case digits.
  void OnColorButtonClicked();
  // Step, language (applies at the next start) and indicator face.
  void OnStepChosen();
  void OnLanguageChosen();
  void OnFontChosen();

 private:
  // The tray shows a number only while the active device is set and active.
  bool ShowsNumber() const;
  // Whether a control's change is the user's to act on.
  bool Acts() const { return !showing_ && SettingsMayAct(ctx_.state); }
  void ToggleFlag(const ui::CheckBox& box, SettingName name);
  void Save(SettingName name);

  const Context& ctx_;
  SettingsForm& form_;
  Settings& settings_;
  SettingsStore& store_;
  TextTrayIcon& icon_;
  ui::ColorDialog& colorDialog_;
  std::function<void()> refreshFont_;
  bool showing_ = false;
};

}  // namespace dimwell
