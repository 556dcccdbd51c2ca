#include "tray/hook_wheel_source.h"

#include <optional>

#include "core/error_policy.h"

namespace dimwell {

void HookWheelSource::OnPointerOverIcon() {
  AppState& state = ctx_.state;
  if (!wanted_()) return;
  if (state.mouseHook != 0 && HookSilent()) RemoveWheelHook();
  if (state.mouseHook == 0) {
    // A failed install leaves MouseHook at 0; the next entry tries again.
    state.mouseHook =
        hook_.Install([this](const platform::MouseEvent& event) { return GuardedHookProc(event); });
    HookHeard();
  }
  // The icon reports a pointer that stays on it only once; a hook dropped meanwhile would leave
  // the wheel dead until the pointer left, so every further movement is to be checked as well.
  if (state.mouseHook != 0) nextMoveEnters_();
}

bool HookWheelSource::HookSilent() const {
  return ctx_.platform.loop.TickCount64() - hookHeardAt_ >= kHookSilenceMs;
}

bool HookWheelSource::PointerOverIcon() {
  // The hook's own position is not used: the cursor position is what the icon rectangle is
  // compared against on every platform.
  const platform::ScreenPoint p = area_.CursorPos();
  const std::optional<platform::ScreenRect> r = area_.IconRect();
  if (!r) return false;
  return r->left <= p.x && p.x <= r->left + r->Width() && r->top <= p.y &&
         p.y <= r->top + r->Height();
}

platform::HookAnswer HookWheelSource::GuardedHookProc(const platform::MouseEvent& event) {
  platform::HookAnswer answer = platform::HookAnswer::Pass;
  // Swallowing an event the program failed to handle would take it from the user's windows.
  if (!RunGuarded(ctx_.log, "MouseHookProc", [&] { answer = MouseHookProc(event); })) {
    return platform::HookAnswer::Pass;
  }
  return answer;
}

platform::HookAnswer HookWheelSource::MouseHookProc(const platform::MouseEvent& event) {
  HookHeard();
  if (!PointerOverIcon()) {
    RemoveWheelHook();
    nextMoveEnters_();
  } else if (event.kind == platform::MouseEvent::Kind::Wheel) {
    wheel_(event.notches);
    // The wheel over the icon belongs to the program, a turn that steps nothing as well.
    return platform::HookAnswer::Swallow;
  }
  return platform::HookAnswer::Pass;
}

void HookWheelSource::RemoveWheelHook() {
  AppState& state = ctx_.state;
  if (state.mouseHook == 0) return;
  const platform::HookHandle hook = state.mouseHook;
  // Forgotten whatever Remove answers: a hook still counted as installed would keep the next
  // entry from installing a working one.
  state.mouseHook = 0;
  // One line per failure, and failures are rare: each tells of a GUI thread that stalled long
  // enough for the system to drop the hook, which explains a wheel that stopped for a moment.
  if (!hook_.Remove(hook)) {
    ctx_.log.Write("] Could not remove the mouse hook: ",
                   ctx_.log.SystemErrorText(hook_.LastError()));
  }
}

}  // namespace dimwell
