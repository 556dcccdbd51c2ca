/*
 * Judges mouse events for the hook's thread from values the GUI thread sets, all under one lock.
 * Installed starts a generation, Decide counts and answers its events, and Removed ends it.
 */
#include "tray/hook_view.h"

namespace dimwell {

bool OnIcon(platform::ScreenPoint at, const std::optional<platform::ScreenRect>& icon) {
  if (!icon) return false;
  return icon->left <= at.x && at.x <= icon->left + icon->Width() && icon->top <= at.y &&
         at.y <= icon->top + icon->Height();
}

void HookView::Installed(uint64_t generation) {
  const std::lock_guard lock(lock_);
  generation_ = generation;
  eventsHeard_ = 0;
  leftReported_ = false;
}

void HookView::Removed() {
  const std::lock_guard lock(lock_);
  // No installed hook is numbered 0, so from here on Decide passes every event without counting
  // it.
  generation_ = 0;
}

void HookView::SetIcon(const std::optional<platform::ScreenRect>& icon) {
  const std::lock_guard lock(lock_);
  icon_ = icon;
}

uint64_t HookView::EventsHeard() const {
  const std::lock_guard lock(lock_);
  return eventsHeard_;
}

HookView::Verdict HookView::Decide(uint64_t generation, const platform::MouseEvent& event,
                                   platform::ScreenPoint cursor) {
  const std::lock_guard lock(lock_);
  if (generation != generation_) return Verdict::Pass;
  // Counted before the icon test, so that events off the icon are signs of life too.
  ++eventsHeard_;
  if (!OnIcon(cursor, icon_)) {
    if (leftReported_) return Verdict::Pass;
    leftReported_ = true;
    return Verdict::PassAndReportLeft;
  }
  // The wheel over the icon belongs to the program, a turn that steps nothing as well.
  if (event.kind == platform::MouseEvent::Kind::Wheel) return Verdict::SwallowAndReportWheel;
  return Verdict::Pass;
}

}  // namespace dimwell
