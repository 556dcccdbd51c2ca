// The brightness loop: every tick hands the target to the brightness control, disables devices that
// keep failing and, with tracking on, adopts a built-in panel's brightness changed elsewhere.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "brightness/brightness_control.h"
#include "brightness/target_value.h"
#include "core/context.h"
#include "core/option_getter.h"
#include "core/task.h"
#include "core/tick_gate.h"
#include "ui/timer.h"

namespace dimwell {

// The brightness loop's period while it has work, counted from the end of the previous tick: short
// enough that a wheel notch reaches the screen without a noticeable lag.
inline constexpr uint32_t kBrightnessTickMs = 100;
// A device is disabled on its 16th failed attempt in a row: commands issued while a monitor still
// handles the previous one fail now and then, so a few failures are normal.
inline constexpr int kMaxDeviceErrors = 15;
// Tracking reads the active panel on the first successful tick and then on every ninth, about
// once in 0.9 s: quick enough to follow the laptop's keys, rare enough to keep the panel's
// driver quiet.
inline constexpr int kTrackCounterWrap = 10;
// Names of the tick's parts in the log line of an error that escapes them.
inline constexpr const char* kTickWhere = "Brightness tick";
inline constexpr const char* kMenuRebuildWhere = "Tray menu rebuild";

class BrightnessLoop {
 public:
  // `saveActiveScreen` stores the choice of active device, which a disabled device leaves empty;
  // the settings own where it is stored.
  BrightnessLoop(const Context& ctx, BrightnessControl& control, TargetValue& target,
                 TickGate& gate, ui::Timer& timer, OptionGetter trackOption,
                 std::function<void()> buildMenu, std::function<void()> saveActiveScreen)
      : ctx_(ctx),
        control_(control),
        target_(target),
        gate_(gate),
        timer_(timer),
        trackOption_(std::move(trackOption)),
        buildMenu_(std::move(buildMenu)),
        saveActiveScreen_(std::move(saveActiveScreen)) {}

  // One tick of the brightness timer. Its device work goes on while the loop takes messages; the
  // timer is re-armed when the tick has ended. An error in it is logged and ends the tick early;
  // tickInProgress is cleared and the timer re-armed all the same.
  void OnBrightnessTick();
  // Something changed that may give the loop work (a new target, an option): the next tick comes
  // within one period. Without a change the loop sleeps once everything is confirmed.
  void Wake();
  // The next tick has something to do besides tracking: a value to send or to confirm. Without
  // it, and without tracking, the loop sleeps.
  bool HasWork() const;
  // The last tick that had an active device to control got its value confirmed, on every follower
  // too under synchronisation.
  bool LastTickConfirmed() const { return lastTickConfirmed_; }
  // A tick is under way: it has begun and not yet re-armed the timer.
  bool Ticking() const { return !ticks_.Idle(); }
  // Ends a tick that waits for a device without letting it go on: the program ends.
  void Abandon();

 private:
  Task<void> Tick();
  // The tick's device work; sets `disabled` as soon as it disabled a device.
  Task<void> ApplyTarget(bool& disabled);
  // Reads the active panel for a change made elsewhere, without waiting for it: a reading that
  // only repeats the known value never wakes the loop's thread.
  void TrackActivePanel(const DeviceRecord& active);
  // Tracking reads `active`, the active device: the option is on and it is a built-in panel.
  bool Tracks(const DeviceRecord& active) const;
  // A wake that cut the sleep short: the ticks it had counted ahead and that did not pass are
  // taken back from the count towards the next tracking read.
  void UncountTicksNotSlept();
  void DisableFailingDevices(bool& disabled);
  // After a tick: the next one comes after one period while work is left, at the next tracking
  // read while only tracking is, and not at all (until Wake) while nothing is.
  void ScheduleNextTick();

  const Context& ctx_;
  BrightnessControl& control_;
  TargetValue& target_;
  TickGate& gate_;
  ui::Timer& timer_;
  OptionGetter trackOption_;
  std::function<void()> buildMenu_;
  std::function<void()> saveActiveScreen_;
  TaskGroup ticks_;
  // While the loop sleeps until the next tracking read: since when, and how many ticks it skips.
  struct SleptTicks {
    uint64_t since;
    int count;
  };
  std::optional<SleptTicks> sleptTicks_;
  bool lastTickConfirmed_ = false;
};

}  // namespace dimwell
