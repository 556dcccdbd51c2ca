#include "brightness/brightness_loop.h"

#include <optional>

#include "core/error_policy.h"

namespace dimwell {

void BrightnessLoop::OnBrightnessTick() {
  // Disarmed for the whole tick, which may last for several device calls: one tick at a time.
  timer_.SetEnabled(false);
  ticks_.Start(GuardedEntry(ctx_.log, kTickWhere, Tick()));
}

void BrightnessLoop::Abandon() {
  ticks_.Abandon();
  if (gate_.InTick()) gate_.EndTick();
}

Task<void> BrightnessLoop::Tick() {
  const AppState& state = ctx_.state;
  if (state.IsRunning() && state.store) {
    bool disabled = false;
    gate_.BeginTick();
    // Shutdown and the menu wait for the tick to end, so an error must not skip its end: it is
    // logged here, and the tick ends below all the same.
    co_await RunGuardedAsync(ctx_.log, kTickWhere, ApplyTarget(disabled));
    gate_.EndTick();
    // A device disabled before an error cut the tick short must still leave the menu.
    if (disabled) RunGuarded(ctx_.log, kMenuRebuildWhere, buildMenu_);
  }
  // Whatever failed in the tick was logged there: the loop must go on for as long as the program
  // runs, or the brightness would never follow the wheel again.
  if (!ctx_.state.IsClosing()) timer_.SetEnabled(true);
}

Task<void> BrightnessLoop::ApplyTarget(bool& disabled) {
  AppState& state = ctx_.state;
  const std::optional<DeviceRecord> active = UsableActiveDevice(state);
  if (!active) co_return;

  if (!co_await control_.SetBrightness(*active, state.activeTarget)) {
    DisableFailingDevices(disabled);
    co_return;
  }

  // A confirmed value has cleared the device's error count already.
  if (state.trackCounter == kTrackCounterWrap) state.trackCounter = 1;
  if (state.trackCounter == 1) co_await TrackActivePanel(*active);
  ++state.trackCounter;
}

Task<void> BrightnessLoop::TrackActivePanel(DeviceRecord active) {
  AppState& state = ctx_.state;
  if (!trackOption_() || state.activeKey.empty() || !active.Active() ||
      active.Kind() != ScreenKind::BuiltInPanel) {
    co_return;
  }
  // A failed read leaves "brightness" as it was, so the target stays.
  co_await control_.SetBrightness(kReadBrightness);
  const int read = active.Brightness();
  if (read != state.activeTarget) target_.AdoptReading(read);
}

void BrightnessLoop::DisableFailingDevices(bool& disabled) {
  AppState& state = ctx_.state;
  Assoc& devices = state.Devices();
  for (const Variant& key : devices.Keys()) {
    DeviceRecord device(devices[key]);
    if (!device.Active() || device.Errors() <= kMaxDeviceErrors) continue;
    device.SetActive(false);
    disabled = true;
    ctx_.log.Write("] ERROR!  Device #", device.Number(), " stopped responding and was disabled");
    state.activeKey.clear();
    saveActiveScreen_();
  }
}

}  // namespace dimwell
