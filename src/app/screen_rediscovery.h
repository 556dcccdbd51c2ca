// Re-discovery: the screens found anew while the program runs. A notice that the screens may have
// changed (a display plugged in or out, a dock, a resume) starts a quiet period; when notices have
// been quiet for kRediscoveryQuietMs, the detector looks for the screens on a worker, and what it
// found is merged into the device table on the loop's thread once no tick or choice uses it.
//
// The merge keeps what the user knows: a screen still there keeps its number, name and record and
// gets a fresh Screen (the old one is released on its worker); a new screen gets the next number; a
// screen gone stays in the table, absent and inactive, and gets its number back when it returns.
// The user's choice of active screen stands: while the chosen screen is absent another one is
// active without being stored, and the chosen one is active again when it returns.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "brightness/brightness_control.h"
#include "core/context.h"
#include "core/tick_gate.h"
#include "devices/screen_detector.h"
#include "devices/screen_roster.h"
#include "devices/screen_workers.h"

namespace dimwell {

// Notices come in bursts (a dock brings several connectors, a resume the panels and then the
// monitors), and a monitor just plugged in needs a moment before it answers over DDC/CI: the
// screens are looked for once the notices have been quiet this long.
inline constexpr uint32_t kRediscoveryQuietMs = 1000;
// Name of the merge in the log line of an error that escapes it.
inline constexpr const char* kRediscoveryWhere = "Screen re-discovery";
// A screen disabled after failing is read once in this while, and enabled again when it answers:
// rare enough that a monitor that stays off costs nothing, soon enough that one switched on again
// without a notice is back before the user reaches for Restart.
inline constexpr uint32_t kDisabledRetryMs = 30'000;
inline constexpr const char* kDisabledRetryWhere = "Trying a disabled screen";

class ScreenRediscovery {
 public:
  struct Hooks {
    std::function<bool()> identifyModels;       // the model-name option
    std::function<std::string()> storedChoice;  // the active screen the user chose, by key
    std::function<void()> rebuildMenu;          // the menu and the icon follow the table
  };

  ScreenRediscovery(const Context& ctx, ScreenDetector& detector, ScreensByKey& screens,
                    ScreenWorkers& workers, BrightnessControl& control, TickGate& gate,
                    Hooks hooks);
  ~ScreenRediscovery();
  ScreenRediscovery(const ScreenRediscovery&) = delete;
  ScreenRediscovery& operator=(const ScreenRediscovery&) = delete;

  // A notice that the screens may have changed; on the loop's thread.
  void OnNotice();
  // The program ends: no discovery starts any more, and one under way is not merged.
  void Stop();
  // A screen may have been disabled: while one is, each is tried every kDisabledRetryMs.
  void RetryDisabledLater();
  // Discoveries merged so far.
  int Merges() const { return merges_; }

 private:
  struct Found;
  void Discover();
  void Merge(Found& found, std::vector<std::string> lines);
  void ReplaceScreens(Found& found, const RosterChanges& changes);
  void ChooseActiveScreen();
  void RetryDisabled();
  void EnableAnswering(const std::string& key, int64_t value);
  // The keys of the screens at hand that are disabled and have a Screen to try.
  std::vector<std::string> DisabledScreens();
  void LogChanges(const RosterChanges& changes);
  // A present screen with a record: not every screen found can be dimmed.
  int PresentScreens();

  const Context& ctx_;
  ScreenDetector& detector_;
  ScreensByKey& screens_;
  ScreenWorkers& workers_;
  BrightnessControl& control_;
  TickGate& gate_;
  Hooks hooks_;
  platform::TimerId quietTimer_ = 0;
  platform::TimerId retryTimer_ = 0;
  bool discovering_ = false;
  bool noticedMeanwhile_ = false;
  bool stopped_ = false;
  int merges_ = 0;
};

}  // namespace dimwell
