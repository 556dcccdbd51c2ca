/*
 * Plays the shell's icon area, the chain of mouse hooks and the user's pointer. A pointer action
 * sends an event at the area's cursor position through the hook chain, lets an idle loop take what
 * the hooks posted and then, for a move or button release that was not swallowed, tells the icon's
 * listener. Icon calls are judged by whether the shell runs and the icon is shown, and are logged
 * with their outcome unless the armed fault throws first.
 */
#include "platform/sim/sim_tray.h"

#include <algorithm>
#include <utility>

namespace dimwell::sim {

bool SimNotificationArea::Record(ShellCall call, bool accepted, const ArgbImage& image) {
  calls_.push_back({call, accepted, image});
  return accepted;
}

size_t SimNotificationArea::CountCalls(ShellCall call) const {
  return static_cast<size_t>(std::count_if(calls_.begin(), calls_.end(),
                                           [call](const Call& c) { return c.call == call; }));
}

bool SimNotificationArea::AddIcon(const ArgbImage& image) {
  // Comes before any change, so a throwing call leaves the icon's state as it was.
  fault.Check();
  const bool accepted = shellRunning && !shown_;
  if (accepted) {
    shown_ = true;
    image_ = image;
  }
  return Record(ShellCall::AddIcon, accepted, image);
}

bool SimNotificationArea::ModifyIcon(const ArgbImage& image) {
  fault.Check();
  const bool accepted = shellRunning && shown_;
  // A refused change keeps the old picture on show, though the log holds the refused one.
  if (accepted) image_ = image;
  return Record(ShellCall::ModifyIcon, accepted, image);
}

bool SimNotificationArea::DeleteIcon() {
  fault.Check();
  const bool accepted = shellRunning && shown_;
  if (accepted) {
    shown_ = false;
    image_ = {};
  }
  return Record(ShellCall::DeleteIcon, accepted);
}

std::optional<platform::ScreenRect> SimNotificationArea::IconRect() {
  if (!shown_) return std::nullopt;
  return iconRect;
}

bool SimNotificationArea::IsOverIcon(platform::ScreenPoint at) const {
  if (!shown_ || !iconRect) return false;
  // With the default rectangle, x = 1855 is over the icon and x = 1856 is not.
  return iconRect->left <= at.x && at.x < iconRect->right && iconRect->top <= at.y &&
         at.y < iconRect->bottom;
}

std::optional<size_t> SimNotificationArea::ShowPopupMenu(
    const std::vector<platform::MenuEntry>& entries, platform::ScreenPoint at) {
  fault.Check();
  Record(ShellCall::SetForeground, true);
  Record(ShellCall::PopupMenu, true);
  // Kept before the chooser runs, so the chooser can already look at LastMenu, and a dismissed
  // menu is remembered too.
  lastMenu_ = ShownMenu{entries, at};
  if (!menuChooser) return std::nullopt;
  const std::optional<size_t> choice = menuChooser(entries);
  if (!choice || *choice >= entries.size()) return std::nullopt;
  const platform::MenuEntry& entry = entries[*choice];
  if (entry.caption == "-" || !entry.enabled) return std::nullopt;
  return choice;
}

void SimNotificationArea::TaskbarCreated() {
  // Cleared before the listener hears of it: a listener that adds its icon again at once would
  // otherwise be refused because the old one still counted as shown.
  shown_ = false;
  image_ = {};
  if (listener_ != nullptr) listener_->OnTaskbarCreated();
}

void SimNotificationArea::HostWheel(int notches) {
  if (shown_ && listener_ != nullptr) listener_->OnWheelOverIcon(notches);
}

platform::HookHandle SimMouseHook::Install(platform::MouseHookProcedure procedure) {
  // Refused attempts count as well.
  ++installAttempts_;
  if (refuseInstall) return 0;
  // Numbers are not reused after a removal, so an old handle cannot match a newer hook.
  const platform::HookHandle hook = nextHook_++;
  procedures_.push_back({hook, std::move(procedure)});
  return hook;
}

bool SimMouseHook::Remove(platform::HookHandle hook) {
  const bool installed =
      std::erase_if(procedures_, [hook](const Installed& i) { return i.hook == hook; }) > 0;
  // The hook has been erased before either refusal is decided. With `refuseRemove` set, a first
  // Remove answers false with code 5 and a second one for the same hook false with 1404.
  if (!installed) {
    lastError_ = kErrorInvalidHookHandle;
    return false;
  }
  if (refuseRemove) {
    lastError_ = kErrorAccessDenied;
    return false;
  }
  // Success leaves lastError_ alone, so LastError still gives the code of the latest failure.
  return true;
}

void SimMouseHook::Drop(platform::HookHandle hook) {
  std::erase_if(procedures_, [hook](const Installed& i) { return i.hook == hook; });
}

bool SimMouseHook::IsInstalled(platform::HookHandle hook) const {
  return std::any_of(procedures_.begin(), procedures_.end(),
                     [hook](const Installed& i) { return i.hook == hook; });
}

bool SimMouseHook::Dispatch(const platform::MouseEvent& event) {
  // A copy, so that procedures which install or remove hooks do not disturb this round and a
  // procedure that removes itself is not destroyed while it runs.
  const std::vector<Installed> chain = procedures_;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    // The copy may still list a hook that was removed earlier in this round. A hook installed
    // during the round is missing from it and sees the next event first.
    if (!IsInstalled(it->hook)) continue;
    if (it->procedure(event) == platform::HookAnswer::Swallow) return true;
    passedOn_.push_back({it->hook, event});
  }
  return false;
}

platform::MouseEvent SimPointer::EventHere(platform::MouseEvent::Kind kind, int notches) const {
  return platform::MouseEvent{.kind = kind, .at = area_.Cursor(), .notches = notches};
}

bool SimPointer::Answered(bool swallowed) {
  // Runs before the icon's listener is told, so the program handles what the hooks posted first.
  // If the loop is not idle, the posted work stays queued.
  if (loop_.Idle()) loop_.RunPending();
  return swallowed;
}

void SimPointer::MoveTo(int x, int y) {
  const platform::ScreenPoint at{x, y};
  // Must come before Dispatch, because EventHere reads the position from the area and a hook
  // procedure may ask for it too. The pointer stays there even when the move is swallowed.
  area_.SetCursorPos(at);
  if (Answered(hook_.Dispatch(EventHere(platform::MouseEvent::Kind::Move)))) return;
  // Checked after the hooks and the loop have run, as they may have removed the icon or changed
  // the listener.
  if (area_.IsOverIcon(at) && area_.Listener() != nullptr) area_.Listener()->OnIconMouseMove(at);
}

bool SimPointer::Wheel(int notches) {
  return Answered(hook_.Dispatch(EventHere(platform::MouseEvent::Kind::Wheel, notches)));
}

void SimPointer::ButtonUp(platform::MouseButton button) {
  if (Answered(hook_.Dispatch(EventHere(platform::MouseEvent::Kind::Other)))) return;
  // Read after the hooks and the loop have run, since either may have moved the pointer.
  const platform::ScreenPoint at = area_.Cursor();
  if (area_.IsOverIcon(at) && area_.Listener() != nullptr) {
    area_.Listener()->OnIconMouseUp(button, at);
  }
}

}  // namespace dimwell::sim
