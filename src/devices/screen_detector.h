// The detector seam: one per platform, it finds the screens and gives the program a Screen for
// each.
//
// Contract:
//  - Detect writes one record per screen into the device table (number in discovery order, name,
//    kind, range, supported levels, brightness, and the platform's own facts for the dump: an
//    identity path on Windows, a connector, backlight device or I2C bus on Linux) and logs what it
//    finds and why it leaves a screen out, as the platform's users know it.
//  - The record's key is the screen's stable identity: the same screen gets the same key at every
//    start, so stored choices (the active screen) keep naming it.
//  - It answers a Screen for every record it made that can be dimmed, by key. A record without a
//    Screen is shown but never written.
//  - `identifyModels` asks for model names where the kind has them (a monitor's capabilities),
//    which may take seconds per monitor.
//  - `runStep` runs each named step of the detection under the program's error policy, so that a
//    step that fails leaves the others to run.
//  - During the run Detect is called again on a worker, with a context of its own (a device table
//    of its own, the log kept for the loop's thread), to find the screens anew: it must not touch
//    what the loop's thread owns, and it runs on the worker of WorkerLane, where the screens that
//    share a library's thread make their calls.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "core/context.h"
#include "devices/screen.h"

namespace dimwell {

using ScreensByKey = std::map<std::string, std::unique_ptr<Screen>, std::less<>>;
using StepRunner = std::function<void(std::string_view name, const std::function<void()>& step)>;

class ScreenDetector {
 public:
  virtual ~ScreenDetector() = default;
  virtual ScreensByKey Detect(const Context& ctx, bool identifyModels,
                              const StepRunner& runStep) = 0;
  // The lane of the screens whose library discovery shares (Screen::WorkerLane); empty for a
  // worker of discovery's own.
  virtual std::string_view WorkerLane() const { return {}; }
};

}  // namespace dimwell
