#include "brightness/brightness_loop.h"

#include <exception>

#include "settings/settings_store.h"

namespace dimwell {

void BrightnessLoop::Timer1Timer() {
  AppState& state = ctx_.state;
  // Disarmed for the whole tick: a device call that lets messages run cannot start a second tick.
  timer_.SetEnabled(false);
  bool disabled = false;
  if (state.RunState > kRunStarting && state.Store) {
    gate_.BeginTick();
    try {
      disabled = ApplyTarget();
    } catch (const std::exception& e) {
      // Shutdown and the menu wait for the tick to end, so an unexpected error must not skip it.
      ctx_.log.Write("] ERROR!  Brightness tick failed: ", e.what());
    }
    gate_.EndTick();
  }
  if (disabled) buildMenu_();
  if (state.RunState > 0) timer_.SetEnabled(true);
}

bool BrightnessLoop::ApplyTarget() {
  AppState& state = ctx_.state;
  if (!state.HasDevices() || state.ActMon.empty()) return false;
  TAssoc& active = state.Devices()[state.ActMon];
  if (!active["active"].Val().ToBool()) return false;

  if (!control_.SetBrightness(state.CurValue)) return DisableFailingDevices();

  active["errors"] = 0;
  if (state.TrackCounter == kTrackCounterWrap) state.TrackCounter = 1;
  if (state.TrackCounter == 1) TrackActiveDisplay(active);
  ++state.TrackCounter;
  return false;
}

void BrightnessLoop::TrackActiveDisplay(TAssoc& active) {
  AppState& state = ctx_.state;
  if (!trackOption_.Checked() || state.ActMon.empty() || !active["active"].Val().ToBool() ||
      !active["internal"].Val().ToBool()) {
    return;
  }
  // A failed read leaves "brightness" as it was, so the target stays.
  control_.SetBrightness(-1);
  const int read = active["brightness"].Val().ToInt();
  if (read != state.CurValue) target_.ValueChange(read, false);
}

bool BrightnessLoop::DisableFailingDevices() {
  AppState& state = ctx_.state;
  TAssoc& devices = state.Devices();
  bool disabled = false;
  for (const Variant& key : devices.Keys()) {
    TAssoc& device = devices[key];
    if (!device["active"].Val().ToBool() || device["errors"].Val().ToInt() <= kMaxDeviceErrors)
      continue;
    device["active"] = false;
    ctx_.log.Write("] ERROR!  Device #", device["number"].Val().ToString(),
                   " stopped responding and was disabled");
    state.ActMon.clear();
    SaveActMon(ctx_);
    disabled = true;
  }
  return disabled;
}

}  // namespace dimwell
