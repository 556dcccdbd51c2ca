// The tray menu: the devices in ascending number with the active one checked, then Settings,
// Restart and Exit. Building it also chooses an active device when none is set, counts the other
// active devices for synchronisation and ends start-up (runState 1 -> 2).
#pragma once

#include <functional>
#include <utility>

#include "brightness/brightness_control.h"
#include "brightness/target_value.h"
#include "core/context.h"
#include "core/option_getter.h"
#include "core/task.h"
#include "core/tick_gate.h"
#include "tray/text_tray_icon.h"
#include "ui/popup_menu.h"

namespace dimwell {

// Reading a newly chosen device: a monitor that is still busy may need a few tries.
inline constexpr int kChooseDeviceAttempts = 15;
// The pause between attempts: the program's old message-pumping wait of 25 ms slept in whole
// steps of 100 ms, so the attempts have always been 100 ms apart.
inline constexpr uint32_t kChooseDeviceRetryWaitMs = 100;
// Names of the work a tick defers, in the log line of an error that escapes it after the tick.
inline constexpr const char* kDeferredRebuildWhere = "Deferred tray menu rebuild";
inline constexpr const char* kDeferredChoiceWhere = "Deferred device choice";
// The name under which a menu item's handler, and a device choice made at the click, fail.
inline constexpr const char* kMenuItemWhere = "Tray menu item";
inline constexpr const char* kWakeWhere = "Waking the brightness loop";

struct MenuCommands {
  std::function<void()> settings;
  std::function<void()> restart;
  std::function<void()> exit;
};

class TrayMenu {
 public:
  // `saveActiveScreen` stores the choice of active device once the menu has changed it; the
  // settings own where it is stored. `muteEnded` hears that a rebuild or a device choice, during
  // which the program is muted, has ended.
  TrayMenu(const Context& ctx, ui::PopupMenu& menu, TextTrayIcon& icon, TickGate& gate,
           BrightnessControl& control, TargetValue& target, OptionGetter hideOption,
           MenuCommands commands, std::function<void()> saveActiveScreen,
           std::function<void()> muteEnded)
      : ctx_(ctx),
        menu_(menu),
        icon_(icon),
        gate_(gate),
        control_(control),
        target_(target),
        hideOption_(std::move(hideOption)),
        commands_(std::move(commands)),
        saveActiveScreen_(std::move(saveActiveScreen)),
        muteEnded_(std::move(muteEnded)) {}

  // Makes the items anew from the device table; inside a tick, once the tick has ended.
  void Rebuild();
  // Click handler of a device item; the item's tag is the device number.
  void OnScreenChosen(const ui::MenuItem& sender);
  // A device choice is reading the chosen device.
  bool Choosing() const { return !choices_.Idle(); }
  // Gives up a device choice that waits for a device: the program ends.
  void Abandon() { choices_.Abandon(); }

 private:
  class Muted;

  // Rebuild's work, for callers that already hold the device table.
  void RebuildItems();
  Task<void> ChooseDevice(int number);
  // Reads the active device numbered `number` until it answers; a device that never does is marked
  // inactive. `ok`, with its key in `chosen`, once one answered.
  Task<void> ReadChosenDevice(int number, std::string& chosen, bool& ok);
  // Answers whether it picked the active device because none was set.
  bool AddDeviceItems(Assoc& numberIndex);
  int CountOtherActiveDevices(Assoc& numberIndex);
  // The run has known screens and every one of them is gone (unplugged, switched off).
  bool EveryScreenGone() const;
  std::string LangText(const char* key);

  const Context& ctx_;
  ui::PopupMenu& menu_;
  TextTrayIcon& icon_;
  TickGate& gate_;
  BrightnessControl& control_;
  TargetValue& target_;
  OptionGetter hideOption_;
  MenuCommands commands_;
  std::function<void()> saveActiveScreen_;
  std::function<void()> muteEnded_;
  TaskGroup choices_;
};

}  // namespace dimwell
