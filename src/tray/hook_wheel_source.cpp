#include "tray/hook_wheel_source.h"

#include <exception>
#include <optional>

#include "core/error_policy.h"

namespace dimwell {

namespace {

// The name the error policy gives the hook's work in the log.
constexpr const char* kHookWhere = "MouseHookProc";

}  // namespace

void HookWheelSource::OnPointerOverIcon() {
  AppState& state = ctx_.state;
  if (!wanted_()) return;
  view_->SetIcon(area_.IconRect());
  if (state.mouseHook != 0 && HookSilent()) RemoveWheelHook();
  if (state.mouseHook == 0) {
    // Known to the view before the system has the hook: its first events may come at once.
    view_->Installed(++generation_);
    eventsSeen_ = 0;
    heardAt_ = ctx_.platform.loop.TickCount64();
    // A failed install leaves MouseHook at 0; the next entry tries again.
    state.mouseHook = hook_.Install(Procedure(generation_));
    if (state.mouseHook == 0) view_->Removed();
  }
  // The icon reports a pointer that stays on it only once; a hook dropped meanwhile would leave
  // the wheel dead until the pointer left, so every further movement is to be checked as well.
  if (state.mouseHook != 0) nextMoveEnters_();
}

bool HookWheelSource::HookSilent() {
  const uint64_t now = ctx_.platform.loop.TickCount64();
  const uint64_t heard = view_->EventsHeard();
  if (heard != eventsSeen_) {
    eventsSeen_ = heard;
    heardAt_ = now;
    return false;
  }
  return now - heardAt_ >= kHookSilenceMs;
}

bool HookWheelSource::PointerOverIcon() {
  // The hook's own position is not used: the cursor position is what the icon rectangle is
  // compared against on every platform.
  return OnIcon(area_.CursorPos(), area_.IconRect());
}

platform::MouseHookProcedure HookWheelSource::Procedure(uint64_t generation) {
  // Only what is safe on another thread: the view, the loop's cross-thread post, the cursor
  // position; the object itself is reached by the posted tasks alone, on the GUI thread.
  return [view = view_, self = std::weak_ptr<HookWheelSource*>(self_), generation,
          &loop = ctx_.platform.loop, &area = area_](const platform::MouseEvent& event) {
    try {
      const platform::ScreenPoint cursor = area.CursorPos();
      switch (view->Decide(generation, event, cursor)) {
        case HookView::Verdict::Pass:
          return platform::HookAnswer::Pass;
        case HookView::Verdict::PassAndReportLeft:
          loop.PostFromAnyThread([self, generation] {
            if (const auto source = self.lock()) (*source)->OnHookPointerLeft(generation);
          });
          return platform::HookAnswer::Pass;
        case HookView::Verdict::SwallowAndReportWheel:
          // Posted before the answer: a turn that could not be handed over is passed on instead.
          loop.PostFromAnyThread([self, generation, notches = event.notches, cursor] {
            if (const auto source = self.lock())
              (*source)->OnHookWheel(generation, notches, cursor);
          });
          return platform::HookAnswer::Swallow;
      }
    } catch (...) {
      // Swallowing an event the program failed to handle would take it from the user's windows.
      // The log belongs to the GUI thread, so the error is handed over to be written there.
      try {
        loop.PostFromAnyThread([self, error = std::current_exception()] {
          if (const auto source = self.lock()) (*source)->OnHookError(error);
        });
      } catch (...) {
        // Nothing is left to report with; the event at least goes on.
      }
    }
    return platform::HookAnswer::Pass;
  };
}

void HookWheelSource::OnHookWheel(uint64_t generation, int notches, platform::ScreenPoint at) {
  RunGuarded(ctx_.log, kHookWhere, [&] {
    const std::optional<platform::ScreenRect> icon = area_.IconRect();
    view_->SetIcon(icon);
    // The hook judged the turn by the rectangle it last had; one that has moved or gone since
    // (the shell lost the icon, the taskbar moved) makes the turn the pointer's leaving instead.
    // The turn is swallowed already, as the hook had to answer at once.
    if (!OnIcon(at, icon)) {
      PointerLeft(generation);
      return;
    }
    wheel_(notches);
  });
}

void HookWheelSource::OnHookPointerLeft(uint64_t generation) {
  RunGuarded(ctx_.log, kHookWhere, [&] { PointerLeft(generation); });
}

void HookWheelSource::PointerLeft(uint64_t generation) {
  // A report of a hook since replaced or removed: the pointer came back meanwhile, or the program
  // removed the hook for a reason of its own.
  if (generation != generation_ || ctx_.state.mouseHook == 0) return;
  RemoveWheelHook();
  nextMoveEnters_();
}

void HookWheelSource::OnHookError(const std::exception_ptr& error) {
  RunGuarded(ctx_.log, kHookWhere, [&] { std::rethrow_exception(error); });
}

void HookWheelSource::RemoveWheelHook() {
  AppState& state = ctx_.state;
  if (state.mouseHook == 0) return;
  const platform::HookHandle hook = state.mouseHook;
  // Forgotten whatever Remove answers: a hook still counted as installed would keep the next
  // entry from installing a working one.
  state.mouseHook = 0;
  view_->Removed();
  // One line per failure, and failures are rare: each tells of a hook the system dropped, which
  // explains a wheel that stopped for a moment.
  if (!hook_.Remove(hook)) {
    ctx_.log.Write("] Could not remove the mouse hook: ",
                   ctx_.log.SystemErrorText(hook_.LastError()));
  }
}

}  // namespace dimwell
