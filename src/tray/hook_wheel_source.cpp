#include "tray/mouse_control.h"

#include "core/error_policy.h"
#include "core/utils.h"

namespace dimwell {
std::optional<DeviceRecord> MouseControl::ControlledDevice() const {
  if (!ctx_.state.IsRunning()) return std::nullopt;
  return UsableActiveDevice(ctx_.state);
}

void MouseControl::TextTrayIcon1MouseEnter() {
  AppState& state = ctx_.state;
  if (!ControlledDevice()) return;
  if (state.MouseHook != 0 && HookSilent()) UnHook();
  if (state.MouseHook == 0) {
    // A failed install leaves MouseHook at 0; the next entry tries again.
    state.MouseHook =
        hook_.Install([this](const platform::MouseEvent& event) { return GuardedHookProc(event); });
    HookHeard();
  }
  // The icon reports a pointer that stays on it only once; a hook dropped meanwhile would leave
  // the wheel dead until the pointer left, so every further movement is to be checked as well.
  if (state.MouseHook != 0) nextMoveEnters_();
}

bool MouseControl::HookSilent() const {
  return ctx_.platform.loop.TickCount64() - hookHeardAt_ >= kHookSilenceMs;
}

bool MouseControl::ifovericon() {
  // The hook's own position is not used: the cursor position is what the icon rectangle is
  // compared against on every platform.
  const platform::ScreenPoint p = area_.CursorPos();
  const std::optional<platform::ScreenRect> r = area_.IconRect();
  if (!r) return false;
  return r->left <= p.x && p.x <= r->left + r->Width() && r->top <= p.y &&
         p.y <= r->top + r->Height();
}

platform::HookAnswer MouseControl::GuardedHookProc(const platform::MouseEvent& event) {
  platform::HookAnswer answer = platform::HookAnswer::Pass;
  // Swallowing an event the program failed to handle would take it from the user's windows.
  if (!RunGuarded(ctx_.log, "MouseHookProc", [&] { answer = MouseHookProc(event); })) {
    return platform::HookAnswer::Pass;
  }
  return answer;
}

platform::HookAnswer MouseControl::MouseHookProc(const platform::MouseEvent& event) {
  AppState& state = ctx_.state;
  HookHeard();
  if (!ifovericon()) {
    UnHook();
    nextMoveEnters_();
  } else if (event.kind == platform::MouseEvent::Kind::Wheel) {
    const int notches = invertWheel_ && invertWheel_() ? -event.notches : event.notches;
    if (notches < 0) {
      target_.ValueChange(RoundUpToMultiple(int64_t{state.CurValue} - state.Step, state.Step),
                          true);
    } else if (notches > 0) {
      target_.ValueChange(RoundDownToMultiple(int64_t{state.CurValue} + state.Step, state.Step),
                          true);
    }
    // The wheel over the icon belongs to the program, a turn that steps nothing as well.
    return platform::HookAnswer::Swallow;
  }
  return platform::HookAnswer::Pass;
}

void MouseControl::UnHook() {
  AppState& state = ctx_.state;
  if (state.MouseHook == 0) return;
  const platform::HookHandle hook = state.MouseHook;
  // Forgotten whatever Remove answers: a hook still counted as installed would keep the next
  // entry from installing a working one.
  state.MouseHook = 0;
  // One line per failure, and failures are rare: each tells of a GUI thread that stalled long
  // enough for the system to drop the hook, which explains a wheel that stopped for a moment.
  if (!hook_.Remove(hook)) {
    ctx_.log.Write("] Could not remove the mouse hook: ",
                   ctx_.log.SystemErrorText(hook_.LastError()));
  }
}

void MouseControl::ToggleDimming(const DeviceRecord& active) {
  AppState& state = ctx_.state;
  const int minimum = active.Min();
  if (state.CurValue != minimum) {
    state.SavedValue = state.CurValue;
    target_.ValueChange(minimum, true);
  } else if (state.SavedValue > minimum) {
    // The saved value is one for the whole program: it may come from another device, and
    // ValueChange limits it to this device's range.
    target_.ValueChange(state.SavedValue, true);
  }
}

void MouseControl::TextTrayIcon1MouseUp(platform::MouseButton button, platform::ScreenPoint at) {
  const AppState& state = ctx_.state;
  if (!state.IsRunning() || !state.Store) return;
  switch (button) {
    case platform::MouseButton::Right:
      openMenu_(at);
      break;
    case platform::MouseButton::Left:
      if (const std::optional<DeviceRecord> active = ControlledDevice()) ToggleDimming(*active);
      break;
    case platform::MouseButton::Middle:
      break;
  }
}

}  // namespace dimwell
