#include "tray/tray_menu.h"

#include <algorithm>

#include <optional>

#include "core/delay.h"
#include "core/error_policy.h"
#include "devices/device_record.h"

namespace dimwell {

std::string TrayMenu::LangText(const char* key) {
  return (*ctx_.state.store)["lang"][key].Val().ToString();
}

// While a rebuild or a device choice runs, the program is muted: runState 1 keeps the brightness
// loop from device work and the icon ignores the mouse. The mute ends with the scope, also when an
// error cuts the work short, since nothing else would ever end it.
class TrayMenu::Muted {
 public:
  Muted(const Context& ctx, TextTrayIcon& icon, const std::function<void()>& onEnd)
      : state_(ctx.state), log_(ctx.log), icon_(icon), onEnd_(onEnd) {
    state_.runState = kRunStarting;
    icon_.SetEnabled(false);
  }
  ~Muted() {
    if (state_.IsStarting()) state_.runState = kRunRunning;
    icon_.SetEnabled(true);
    // Ticks do nothing while the program is muted: the brightness loop may have gone to sleep
    // meanwhile. A failure to wake it must not escape a destructor; it sleeps on until the next
    // change wakes it.
    RunGuarded(log_, kWakeWhere, onEnd_);
  }
  Muted(const Muted&) = delete;
  Muted& operator=(const Muted&) = delete;

 private:
  AppState& state_;
  ServiceLog& log_;
  TextTrayIcon& icon_;
  const std::function<void()>& onEnd_;
};

void TrayMenu::Rebuild() {
  const AppState& state = ctx_.state;
  if (state.IsClosing() || !state.store) return;
  // Run nested inside a tick, the rebuild waits for the tick to let go of the device table.
  gate_.RunWhenIdle(kDeferredRebuildWhere, [this] { RebuildItems(); });
}

void TrayMenu::RebuildItems() {
  AppState& state = ctx_.state;
  if (state.IsClosing() || !state.store) return;
  Assoc numberIndex;
  const Muted muted(ctx_, icon_, muteEnded_);
  state.followerCount = 0;
  menu_.Clear();

  // The menu is complete before anything that may fail (storing a newly picked active device,
  // drawing the icon) runs, so that Settings, Restart and Exit stay reachable after such a failure.
  bool picked = false;
  if (state.HasDevices()) {
    picked = AddDeviceItems(numberIndex);
    menu_.Add("-");
  }
  menu_.Add(LangText("settings"), [this](const ui::MenuItem&) { commands_.settings(); });
  menu_.Add(LangText("restart"), [this](const ui::MenuItem&) { commands_.restart(); });
  menu_.Add(LangText("exit"), [this](const ui::MenuItem&) { commands_.exit(); });
  // A tray host that shows the menu by itself has it ready before the next click.
  icon_.Area().MenuChanged(menu_.Entries());
  state.followerCount = CountOtherActiveDevices(numberIndex);

  if (picked) saveActiveScreen_();
  if (const std::optional<DeviceRecord> active = UsableActiveDevice(state)) {
    target_.AdoptReading(active->Brightness());
  } else if (EveryScreenGone()) {
    icon_.ShowNoScreen(state.heightForTwoDigits);
  } else {
    icon_.ShowApplicationIcon();
  }
}

bool TrayMenu::AddDeviceItems(Assoc& numberIndex) {
  AppState& state = ctx_.state;
  Assoc& devices = state.Devices();
  bool picked = false;
  for (const Variant& key : devices.Keys())
    numberIndex[DeviceRecord(devices[key]).Number()] = key;

  for (const Variant& number : numberIndex.iAscKeys()) {
    const std::string key = numberIndex[number].Val().ToString();
    const DeviceRecord device(devices[key]);
    const bool active = device.Active();
    if (state.activeKey.empty() && active) {
      // With nothing chosen yet, the active device with the lowest number becomes the active one.
      state.activeKey = key;
      picked = true;
    }
    ui::MenuItem item;
    const bool panel = device.Kind() == ScreenKind::BuiltInPanel;
    item.caption = number.ToString() + ". " + LangText(panel ? "display" : "monitor");
    const std::string name = device.Name();
    if (!name.empty()) item.caption += " " + name;
    item.onClick = [this](const ui::MenuItem& sender) { OnScreenChosen(sender); };
    item.tag = number.ToInt();
    item.checked = !state.activeKey.empty() && state.activeKey == key;
    item.enabled = active;
    // A screen that is gone is no choice at all, whatever the option says.
    if (!device.Absent() && (active || !hideOption_())) menu_.Add(std::move(item));
  }
  return picked;
}

bool TrayMenu::EveryScreenGone() const {
  const AppState& state = ctx_.state;
  if (!state.HasDevices()) return false;
  Assoc& devices = state.store->ChildOrNew("devices");
  return std::ranges::all_of(
      devices.Keys(), [&](const Variant& key) { return DeviceRecord(devices[key]).Absent(); });
}

int TrayMenu::CountOtherActiveDevices(Assoc& numberIndex) {
  AppState& state = ctx_.state;
  if (state.activeKey.empty() || numberIndex.Count() == 0) return 0;
  int count = 0;
  for (const Variant& number : numberIndex.Keys()) {
    const std::string key = numberIndex[number].Val().ToString();
    if (key != state.activeKey && DeviceRecord(state.Devices()[key]).Active()) ++count;
  }
  return count;
}

void TrayMenu::OnScreenChosen(const ui::MenuItem& sender) {
  const AppState& state = ctx_.state;
  if (state.IsClosing() || !state.store) return;
  const int number = sender.tag;
  // The choice goes on after the click's handler has returned, so it guards itself under the name
  // of the entry it runs from: the click, or the end of the tick that deferred it.
  const char* where = gate_.InTick() ? kDeferredChoiceWhere : kMenuItemWhere;
  gate_.RunWhenIdle(kDeferredChoiceWhere, [this, number, where] {
    choices_.Start(GuardedEntry(ctx_.log, where, ChooseDevice(number)));
  });
}

Task<void> TrayMenu::ChooseDevice(int number) {
  AppState& state = ctx_.state;
  if (state.IsClosing() || !state.store) co_return;
  const Muted muted(ctx_, icon_, muteEnded_);
  bool ok = false;
  std::string chosen;
  {
    // Messages run while the device is read and between attempts; an Exit among them must not
    // free the device table under this loop, so the choice counts as device work like a tick.
    const TickGate::Scope busy(gate_);
    // An error here ends the reading, not the choice: the rebuild below still shows the outcome.
    co_await RunGuardedAsync(ctx_.log, "Reading the chosen device",
                             ReadChosenDevice(number, chosen, ok));
  }
  if (!state.store) co_return;  // the program closed while the device was read
  if (ok) {
    ctx_.log.Write("] Change active device: ok");
    state.activeKey = chosen;
  } else {
    ctx_.log.Write("] Change active device: failed");
  }
  // The menu shows the new active device before it is stored, so that a failure to store it (which
  // the caller's guard logs) leaves the menu and the indicator in step with what the program does.
  RebuildItems();
  if (ok) saveActiveScreen_();
}

Task<void> TrayMenu::ReadChosenDevice(int number, std::string& chosen, bool& ok) {
  AppState& state = ctx_.state;
  if (!state.HasDevices()) co_return;
  for (const Variant& key : state.Devices().Keys()) {
    DeviceRecord device(state.Devices()[key]);
    if (device.Number() != number) continue;
    if (!device.Active() || key.ToString() == state.activeKey) continue;
    chosen = key.ToString();
    for (int attempt = 0; attempt < kChooseDeviceAttempts; ++attempt) {
      if (co_await control_.UpdateBrightness(chosen, kReadBrightness)) {
        ok = true;
        co_return;
      }
      co_await Delay(ctx_.platform.loop, kChooseDeviceRetryWaitMs);
    }
    device.SetActive(false);
  }
}

}  // namespace dimwell
