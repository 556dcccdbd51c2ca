// The screen seam: one object per screen the program can dim, whatever its kind and whatever
// reaches it (the platform's panel service for a built-in panel, DDC/CI for an external monitor).
//
// A detector (screen_detector.h) makes one per screen it finds. The screen's facts the user and
// the dump see (number, names, kind, range, supported levels, last brightness) live in its record
// of the device table, keyed by the screen's stable identity; the Screen object is the way to the
// device itself. The logic above this seam writes and reads screens only through it.
//
// Contract:
//  - Values are in the screen's own unit, within the range its record holds.
//  - Write and Read report success; on failure the screen has already written its own line to the
//    service log, in its own words (the log's texts differ per kind and per platform), except
//    where a failure is silent by design (a service that is down, a screen no longer listed).
//  - Read hands the reading to `judge` while the device is still at hand and answers what `judge`
//    answers; `judge` may look again once for the line it logs (a panel that is still fading
//    reports a newer value on a second look; a kind without a second look repeats the first).
//  - Calls may block for the device's transaction time. They are made on a worker (never on the
//    loop's thread), one at a time per screen, and touch nothing the loop's thread owns: what they
//    log is kept by the worker and appended on the loop's thread.
//  - Screens that name the same WorkerLane share one worker, so that their calls never run at
//    the same time (one library that takes its calls from one thread); every other screen has a
//    worker of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace dimwell {

enum class ScreenKind {
  BuiltInPanel,     // a laptop's or tablet's own panel
  ExternalMonitor,  // a monitor reached over DDC/CI
};

// One read of a screen's brightness, valid only inside Screen::Read's judge.
class BrightnessReading {
 public:
  virtual ~BrightnessReading() = default;
  // The value the screen reported.
  virtual int64_t Value() = 0;
  // The screen's newest value, for a line about a mismatch: a second look where the kind has one.
  virtual int64_t LookAgain() = 0;
};

// The reading of a kind without a second look (a monitor): the value it reported stands.
class FixedReading final : public BrightnessReading {
 public:
  explicit FixedReading(int64_t value) : value_(value) {}
  int64_t Value() override { return value_; }
  int64_t LookAgain() override { return value_; }

 private:
  int64_t value_;
};

class Screen {
 public:
  using Judge = std::function<bool(BrightnessReading& reading)>;

  virtual ~Screen() = default;
  virtual ScreenKind Kind() const = 0;
  // Sends `value`; true when the device accepted it.
  virtual bool Write(int32_t value) = 0;
  // Reads the brightness and answers `judge`'s verdict on it; false when nothing could be read.
  virtual bool Read(const Judge& judge) = 0;
  // Empty for a worker of the screen's own.
  virtual std::string_view WorkerLane() const { return {}; }
};

}  // namespace dimwell
