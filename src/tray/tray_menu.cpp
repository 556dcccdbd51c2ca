#include "tray/tray_menu.h"

#include <exception>

#include "core/pump_wait.h"
#include "settings/settings_store.h"

namespace dimwell {

std::string TrayMenu::LangText(const char* key) {
  return (*ctx_.state.Store)["lang"][key].Val().ToString();
}

void TrayMenu::BuildMenu() {
  const AppState& state = ctx_.state;
  if (state.RunState <= 0 || !state.Store) return;
  // Run nested inside a tick, the rebuild waits for the tick to let go of the device table.
  gate_.RunWhenIdle([this] { Rebuild(); });
}

void TrayMenu::Rebuild() {
  AppState& state = ctx_.state;
  if (state.RunState <= 0 || !state.Store) return;
  TAssoc numberIndex;
  state.RunState = kRunStarting;
  state.ActiveCount = 0;
  icon_.SetEnabled(false);
  menu_.Clear();

  if (state.Store->IsSet("devices")) {
    if (state.Devices().Count() == 0) {
      icon_.ShowApplicationIcon();
    } else {
      AddDeviceItems(numberIndex);
      if (!state.ActMon.empty() && state.Devices()[state.ActMon]["active"].Val().ToBool()) {
        target_.ValueChange(state.Devices()[state.ActMon]["brightness"].Val().ToInt(), false);
      } else {
        icon_.ShowApplicationIcon();
      }
      menu_.Add("-");
    }
  } else {
    icon_.ShowApplicationIcon();
  }
  menu_.Add(LangText("settings"), [this](const ui::TMenuItem&) { commands_.settings(); });
  menu_.Add(LangText("restart"), [this](const ui::TMenuItem&) { commands_.restart(); });
  menu_.Add(LangText("exit"), [this](const ui::TMenuItem&) { commands_.exit(); });

  state.ActiveCount = CountOtherActiveDevices(numberIndex);
  if (state.RunState == kRunStarting) state.RunState = kRunRunning;
  icon_.SetEnabled(true);
}

void TrayMenu::AddDeviceItems(TAssoc& numberIndex) {
  AppState& state = ctx_.state;
  TAssoc& devices = state.Devices();
  for (const Variant& key : devices.Keys())
    numberIndex[devices[key]["number"].Val()] = key;

  for (const Variant& number : numberIndex.iAscKeys()) {
    const std::string key = numberIndex[number].Val().ToString();
    TAssoc& device = devices[key];
    const bool active = device["active"].Val().ToBool();
    if (state.ActMon.empty() && active) {
      // With nothing chosen yet, the active device with the lowest number becomes the active one.
      state.ActMon = key;
      SaveActMon(ctx_);
    }
    ui::TMenuItem item;
    item.Caption = number.ToString() + ". " +
                   LangText(device["internal"].Val().ToBool() ? "display" : "monitor");
    const std::string name = device["name"].Val().ToString();
    if (!name.empty()) item.Caption += " " + name;
    item.OnClick = [this](const ui::TMenuItem& sender) { SetActiveMonFromMenu(sender); };
    item.Tag = number.ToInt();
    item.Checked = !state.ActMon.empty() && state.ActMon == key;
    item.Enabled = active;
    if (active || !hideOption_.Checked()) menu_.Add(std::move(item));
  }
}

int TrayMenu::CountOtherActiveDevices(TAssoc& numberIndex) {
  AppState& state = ctx_.state;
  if (state.ActMon.empty() || numberIndex.Count() == 0) return 0;
  int count = 0;
  for (const Variant& number : numberIndex.Keys()) {
    const std::string key = numberIndex[number].Val().ToString();
    if (key != state.ActMon && state.Devices()[key]["active"].Val().ToBool()) ++count;
  }
  return count;
}

void TrayMenu::SetActiveMonFromMenu(const ui::TMenuItem& sender) {
  const AppState& state = ctx_.state;
  if (state.RunState <= 0 || !state.Store) return;
  const int number = sender.Tag;
  gate_.RunWhenIdle([this, number] { ChooseDevice(number); });
}

void TrayMenu::ChooseDevice(int number) {
  AppState& state = ctx_.state;
  if (state.RunState <= 0 || !state.Store) return;
  state.RunState = kRunStarting;
  icon_.SetEnabled(false);
  bool ok = false;
  std::string chosen;
  {
    // The waits between read attempts let messages run; an Exit among them must not free the
    // device table under this loop, so the choice counts as device work like a tick.
    TickGate::Scope busy(gate_);
    try {
      ok = ReadChosenDevice(number, chosen);
    } catch (const std::exception& e) {
      // The rebuild below must still run: it is what ends the muted state the choice began, and
      // without it neither the mouse nor the brightness loop would act again.
      ctx_.log.Write("] ERROR!  Reading the chosen device failed: ", e.what());
    }
  }
  if (!state.Store) return;  // the program closed while the device was read
  if (ok) {
    ctx_.log.Write("] Change active device: ok");
    state.ActMon = chosen;
    SaveActMon(ctx_);
  } else {
    ctx_.log.Write("] Change active device: failed");
  }
  Rebuild();
}

bool TrayMenu::ReadChosenDevice(int number, std::string& chosen) {
  AppState& state = ctx_.state;
  if (!state.HasDevices()) return false;
  for (const Variant& key : state.Devices().Keys()) {
    TAssoc& device = state.Devices()[key];
    if (device["number"].Val().ToInt() != number) continue;
    if (!device["active"].Val().ToBool() || key.ToString() == state.ActMon) continue;
    chosen = key.ToString();
    for (int attempt = 0; attempt < kChooseDeviceAttempts; ++attempt) {
      if (control_.UpdateBrightness(chosen, kReadBrightness)) return true;
      PumpWait(ctx_.platform.loop, kChooseDeviceRetryWaitMs);
    }
    device["active"] = false;
  }
  return false;
}

}  // namespace dimwell
