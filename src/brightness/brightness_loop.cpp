#include "brightness/brightness_loop.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "core/error_policy.h"

namespace dimwell {

void BrightnessLoop::OnBrightnessTick() {
  // Disarmed for the whole tick, which may last for several device calls: one tick at a time.
  timer_.SetEnabled(false);
  // The sleep, if any, lasted its full length: the ticks it stood for have been counted.
  sleptTicks_.reset();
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
  if (!ctx_.state.IsClosing()) ScheduleNextTick();
}

void BrightnessLoop::Wake() {
  // A tick under way looks at the state again when it ends.
  if (Ticking() || ctx_.state.IsClosing()) return;
  if (timer_.Enabled() && timer_.Interval() <= kBrightnessTickMs) return;
  timer_.SetEnabled(false);
  UncountTicksNotSlept();
  timer_.SetInterval(kBrightnessTickMs);
  timer_.SetEnabled(true);
}

bool BrightnessLoop::HasWork() const {
  const AppState& state = ctx_.state;
  // A tick does nothing while the program starts, closes or is muted by a menu rebuild or a
  // device choice; the rebuild at their end adopts the active device's value, which wakes the
  // loop. Without a device to control, a change (a choice, a new target) wakes it likewise.
  if (!state.IsRunning() || !state.store) return false;
  const std::optional<DeviceRecord> active = UsableActiveDevice(state);
  return active && !control_.Settled(*active, state.activeTarget);
}

void BrightnessLoop::ScheduleNextTick() {
  AppState& state = ctx_.state;
  uint32_t delay = kBrightnessTickMs;
  if (!HasWork()) {
    const std::optional<DeviceRecord> active = UsableActiveDevice(state);
    if (!active || !Tracks(*active)) return;
    // The ticks in between would only count towards the next tracking read: the loop sleeps
    // through them and makes that read at the time it would have.
    // They are counted now, as the loop that never sleeps would have counted them by the read;
    // a wake before then takes back those that did not pass.
    sleptTicks_ = {ctx_.platform.loop.TickCount64(), kTrackCounterWrap - state.trackCounter};
    state.trackCounter = kTrackCounterWrap;
    delay = kBrightnessTickMs * static_cast<uint32_t>(sleptTicks_->count + 1);
  }
  timer_.SetInterval(delay);
  timer_.SetEnabled(true);
}

void BrightnessLoop::UncountTicksNotSlept() {
  if (!sleptTicks_) return;
  // Each tick slept through would have confirmed the settled value and counted towards the next
  // tracking read, as the ticks of a loop that never sleeps do; those still to come did not.
  const uint64_t slept = ctx_.platform.loop.TickCount64() - sleptTicks_->since;
  const uint64_t passed = std::min<uint64_t>(slept / kBrightnessTickMs, sleptTicks_->count);
  ctx_.state.trackCounter -= sleptTicks_->count - static_cast<int>(passed);
  sleptTicks_.reset();
}

bool BrightnessLoop::Tracks(const DeviceRecord& active) const {
  return trackOption_() && !ctx_.state.activeKey.empty() && active.Active() &&
         active.Kind() == ScreenKind::BuiltInPanel;
}

Task<void> BrightnessLoop::ApplyTarget(bool& disabled) {
  AppState& state = ctx_.state;
  const std::optional<DeviceRecord> active = UsableActiveDevice(state);
  if (!active) co_return;

  lastTickConfirmed_ = false;
  if (!co_await control_.SetBrightness(*active, state.activeTarget)) {
    DisableFailingDevices(disabled);
    co_return;
  }
  lastTickConfirmed_ = true;

  // A confirmed value has cleared the device's error count already.
  if (state.trackCounter == kTrackCounterWrap) state.trackCounter = 1;
  if (state.trackCounter == 1) TrackActivePanel(*active);
  ++state.trackCounter;
}

void BrightnessLoop::TrackActivePanel(const DeviceRecord& active) {
  if (!Tracks(active)) return;
  const int targetAtRead = ctx_.state.activeTarget;
  // A failed read leaves "brightness" as it was, so the target stays. The value read reaches the
  // other screens through the target: the tick it wakes propagates it.
  control_.ReadActiveDeviceQuietly([this, targetAtRead](int read) {
    // A target set while the read was on its way (the wheel, a click) is the user's newer word.
    if (!ctx_.state.IsRunning() || ctx_.state.activeTarget != targetAtRead) return;
    const std::optional<DeviceRecord> now = UsableActiveDevice(ctx_.state);
    if (now && Tracks(*now) && read != targetAtRead) target_.AdoptReading(read);
  });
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
