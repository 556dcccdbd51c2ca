// Simulated notification area, low-level mouse hook and mouse pointer.
//
//   SimNotificationArea  the shell's side of the program's icon: records every call, shows the
//                        current picture, has a configurable place on screen and small-icon sizes,
//                        answers popup menus through a scriptable chooser
//   SimMouseHook         the chain of installed hook procedures; records what is passed on; drops
//                        hooks and refuses to remove them as the system can
//   SimPointer           the user's mouse: moves, wheel turns and button releases go through the
//                        hook procedures first and then, over the icon, to the icon's listener
//
// Everything is delivered at once, on the caller's thread. The hook procedures stand for the hook's
// own thread: they answer at once, in no virtual time, whatever the program's thread is busy with,
// and what they post reaches the program's thread when it next takes messages. A pointer used
// while that thread waits for messages (a test's own statement, between its steps) sees it take
// them at once, as a thread idle in its message loop would. To make an event arrive while the
// program is busy, a test posts the call on the event loop (it arrives while a tick waits for its
// devices, say), or schedules it with SimEventLoop::AtOtherThread (it arrives at its own time,
// whatever the program's thread is doing).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/argb_image.h"
#include "platform/mouse_hook.h"
#include "platform/notification_area.h"
#include "platform/sim/sim_event_loop.h"
#include "platform/sim/sim_fault.h"

namespace dimwell::sim {

// The error codes of a refused Remove: for a hook the system no longer has ("Invalid hook
// handle."), and for one it refuses to remove here ("Access is denied.").
inline constexpr uint32_t kErrorInvalidHookHandle = 1404;
inline constexpr uint32_t kErrorAccessDenied = 5;

class SimNotificationArea final : public platform::NotificationArea {
 public:
  enum class ShellCall { AddIcon, ModifyIcon, DeleteIcon, SetForeground, PopupMenu };
  struct Call {
    ShellCall call;
    bool accepted;
    ArgbImage image;  // the picture handed over by AddIcon and ModifyIcon
  };
  struct ShownMenu {
    std::vector<platform::MenuEntry> entries;
    platform::ScreenPoint at;
  };
  // Answers the index of the entry the user picks, or nullopt to dismiss the menu.
  using MenuChooser =
      std::function<std::optional<size_t>(const std::vector<platform::MenuEntry>& entries)>;

  // A 16 x 16 icon at the right end of a 1920 x 1080 screen's taskbar.
  static constexpr platform::ScreenRect kDefaultIconRect{1840, 1052, 1856, 1068};

  void SetListener(platform::NotificationAreaListener* listener) override { listener_ = listener; }
  // Refused while the shell is not running; Add also when the icon is there already, Modify and
  // Delete when it is not (as the shell refuses them).
  bool AddIcon(const ArgbImage& image) override;
  bool ModifyIcon(const ArgbImage& image) override;
  bool DeleteIcon() override;
  // `iconRect` while the icon is in the area; nullopt otherwise, as the shell cannot locate it.
  std::optional<platform::ScreenRect> IconRect() override;
  platform::ScreenPoint CursorPos() override {
    cursorFault.Check();
    return cursor_;
  }
  platform::IconSize SmallIconSize() override { return smallIconSize; }
  platform::IconSize SmallIconSizeForWindowDpi() override { return smallIconSizeForWindowDpi; }
  // Records SetForeground and then PopupMenu, remembers the menu and asks `menuChooser`. A choice
  // out of range, of a separator or of a disabled entry counts as a dismissal, since the user
  // cannot pick those.
  std::optional<size_t> ShowPopupMenu(const std::vector<platform::MenuEntry>& entries,
                                      platform::ScreenPoint at) override;
  // Keeps every menu handed over, as a tray host that shows the menu by itself would.
  void MenuChanged(const std::vector<platform::MenuEntry>& entries) override {
    publishedMenus_.push_back(entries);
  }

  // The shell restarted: the new taskbar starts without the icon and broadcasts "TaskbarCreated".
  void TaskbarCreated();
  // A tray host that reports wheel turns over the icon itself, as the Linux hosts do: the listener
  // hears the turn while the icon is in the area. (The Windows shell never reports one.)
  void HostWheel(int notches);
  // Places the pointer without any mouse event (SimPointer moves it with events).
  void SetCursorPos(platform::ScreenPoint at) { cursor_ = at; }
  // Where the pointer is, for the simulation itself: never faulted.
  platform::ScreenPoint Cursor() const { return cursor_; }
  // True when the icon is in the area and `at` lies in its rectangle, right and bottom edges
  // excluded.
  bool IsOverIcon(platform::ScreenPoint at) const;

  bool IconShown() const { return shown_; }
  // The picture the shell shows; empty while the icon is not in the area.
  const ArgbImage& IconImage() const { return image_; }
  const std::vector<Call>& Calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }
  size_t CountCalls(ShellCall call) const;
  const std::optional<ShownMenu>& LastMenu() const { return lastMenu_; }
  const std::vector<std::vector<platform::MenuEntry>>& PublishedMenus() const {
    return publishedMenus_;
  }
  platform::NotificationAreaListener* Listener() const { return listener_; }

  // False: the shell is not running (yet), every icon call is refused.
  bool shellRunning = true;
  // The icon's screen rectangle; nullopt: the shell cannot locate the icon even while it is shown.
  std::optional<platform::ScreenRect> iconRect = kDefaultIconRect;
  platform::IconSize smallIconSize;
  platform::IconSize smallIconSizeForWindowDpi;
  // Unset: the user dismisses every menu.
  MenuChooser menuChooser;
  // Armed: the next icon call or popup menu throws (and is not recorded), as the shell's side
  // may fail in a way the program does not expect.
  SimFault fault;
  // Armed: the next CursorPos throws; the mouse hook's procedure asks it on the hook's thread.
  SimFault cursorFault;

 private:
  bool Record(ShellCall call, bool accepted, const ArgbImage& image = {});

  platform::NotificationAreaListener* listener_ = nullptr;
  std::vector<std::vector<platform::MenuEntry>> publishedMenus_;
  bool shown_ = false;
  ArgbImage image_;
  platform::ScreenPoint cursor_;
  std::vector<Call> calls_;
  std::optional<ShownMenu> lastMenu_;
};

class SimMouseHook final : public platform::MouseHook {
 public:
  // An event a procedure answered Pass to, with the hook of that procedure.
  struct PassedOn {
    platform::HookHandle hook;
    platform::MouseEvent event;
  };

  // 0 while `refuseInstall` is set.
  platform::HookHandle Install(platform::MouseHookProcedure procedure) override;
  // False for a hook that is not installed (never was, removed or dropped), with
  // kErrorInvalidHookHandle, and while `refuseRemove` is set, with kErrorAccessDenied; a refused
  // hook is gone all the same, as the seam's contract has it.
  bool Remove(platform::HookHandle hook) override;
  uint32_t LastError() override { return lastError_; }

  // One mouse event of the desktop: runs the installed procedures, newest first as the system's
  // chain does, until one answers Swallow; every Pass is recorded. Answers true when the event was
  // swallowed. A procedure may install or remove hooks while it runs; a hook removed meanwhile is
  // not called any more.
  bool Dispatch(const platform::MouseEvent& event);

  // The system drops `hook` without telling its owner, as it does with a procedure that missed
  // the LowLevelHooksTimeout: the procedure is not called any more and a later Remove fails.
  void Drop(platform::HookHandle hook);

  size_t InstalledCount() const { return procedures_.size(); }
  bool IsInstalled(platform::HookHandle hook) const;
  int InstallAttempts() const { return installAttempts_; }
  const std::vector<PassedOn>& PassedOnEvents() const { return passedOn_; }
  void ClearPassedOn() { passedOn_.clear(); }

  // Makes Install fail, as the system may refuse a hook.
  bool refuseInstall = false;
  // Makes Remove fail, as the system may refuse to remove one.
  bool refuseRemove = false;

 private:
  struct Installed {
    platform::HookHandle hook;
    platform::MouseHookProcedure procedure;
  };

  std::vector<Installed> procedures_;  // in order of installation
  platform::HookHandle nextHook_ = 0x4000;
  int installAttempts_ = 0;
  uint32_t lastError_ = 0;
  std::vector<PassedOn> passedOn_;
};

class SimPointer {
 public:
  SimPointer(SimNotificationArea& area, SimMouseHook& hook, SimEventLoop& loop)
      : area_(area), hook_(hook), loop_(loop) {}

  // Moves the pointer and reports the movement to the hook procedures and, unless one swallowed
  // it, to the icon's listener when the new position is over the icon.
  void MoveTo(int x, int y);
  // Turns the wheel by `notches` (positive: away from the user) at the current position. Only the
  // hook procedures see wheel turns; answers true when one swallowed the event.
  bool Wheel(int notches);
  // Releases `button` at the current position: the hook procedures, then, unless one swallowed
  // the event, the icon's listener when the pointer is over the icon.
  void ButtonUp(platform::MouseButton button);

  platform::ScreenPoint Position() const { return area_.Cursor(); }

 private:
  platform::MouseEvent EventHere(platform::MouseEvent::Kind kind, int notches = 0) const;
  // The hook answered: a program thread that waits for messages takes what the hook posted.
  bool Answered(bool swallowed);

  SimNotificationArea& area_;
  SimMouseHook& hook_;
  SimEventLoop& loop_;
};

}  // namespace dimwell::sim
