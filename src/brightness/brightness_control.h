// Brightness control: brings the active device (and under synchronisation every other active
// device) to a wanted value by set-and-verify, writing and reading each device only through its
// Screen, on the screen's worker: the loop's thread goes on taking messages while a device works.
//
// Retry is by state: a value that was not confirmed leaves the record's "brightness" unchanged,
// so the next call sends it again. A device that reports a value outside the range discovery
// recorded is not at its target, whatever its recorded "brightness" says: the next call sends the
// target again instead of only reading it back. Such a report on a read alone counts no error (the
// device answered); after a send it confirms nothing and counts as any failed attempt. It is
// logged once per reported value.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "core/context.h"
#include "core/option_getter.h"
#include "core/task.h"
#include "devices/device_record.h"
#include "devices/screen_workers.h"

namespace dimwell {

// The value argument that asks UpdateBrightness and SetBrightness to read the device instead of
// verifying or sending a value.
inline constexpr int kReadBrightness = -1;
// Name of a quiet read of the active device in the log line of an error that escapes it.
inline constexpr const char* kQuietReadWhere = "Tracking read";

class BrightnessControl {
 public:
  // `workers` make the calls on the detector's screens, by device key; a device without a screen is
  // never written and never read. `syncOption` is the "synchronize brightness" option, read on
  // every call.
  BrightnessControl(const Context& ctx, ScreenWorkers& workers, OptionGetter syncOption)
      : ctx_(ctx), workers_(workers), syncOption_(std::move(syncOption)) {}
  // Verify mode (brightness >= 0): true when the device reports exactly `brightness`.
  // Read mode (-1): reads the current value. On success the record's "brightness" takes the value.
  // A reported value outside the record's range confirms nothing and marks the device for a send.
  Task<bool> UpdateBrightness(std::string key, int brightness);
  // Brings the active device to `brightness` and, under synchronisation, every other active device
  // at the same time; true when all of them confirmed.
  Task<bool> SetBrightness(int brightness);
  // As above, for a caller that has just looked up `active`, the record of the active device: the
  // brightness loop does on every tick.
  Task<bool> SetBrightness(DeviceRecord active, int brightness);
  // Nothing is left to send: the active device has confirmed `target` and, under
  // synchronisation, every other active device its own.
  bool Settled(const DeviceRecord& active, int target) const;
  // Looks for a change made elsewhere (the laptop's keys, another program) on the active device
  // without holding up the caller: the device is read on its worker, and `onChanged` gets the value
  // once the record holds it, when it differs from the value recorded at the call and no newer
  // value reached the record meanwhile. A failed read is no failed attempt: it neither counts nor
  // calls `onChanged`. False, and nothing read, while the previous such read is on its way.
  bool ReadActiveDeviceQuietly(std::function<void(int read)> onChanged);
  // The screen of `key` came, went or came back: what was learnt of it (the value it followed, a
  // report outside its range) is forgotten, and under synchronisation the shared value goes out
  // to every screen again.
  void ForgetScreen(const std::string& key);

 private:
  // The record of a key SetBrightness hands over: always one of the device table's own keys.
  DeviceRecord Device(const std::string& key) { return DeviceRecord(ctx_.state.Devices()[key]); }
  // Sends `value` to the device and reads it back, in one call on its worker: true when the device
  // accepted the value and reports it.
  Task<bool> SendAndVerify(std::string key, int value);
  // Judges a reading taken to confirm `expected` (kReadBrightness: to adopt it), as the record of
  // `key` sees it; the record takes a confirmed value.
  bool JudgeReading(const std::string& key, DeviceRecord record, int expected,
                    const ScreenOutcome& outcome);

  // Brings every other active device to `value`, limited and snapped per device, all at the same
  // time; each counts its own failures. True when every one confirmed.
  Task<bool> FollowActiveDevice(int value);
  // Brings one follower to `target`, its own for the synchronised `value`.
  Task<bool> FollowOne(std::string key, int value, int target);
  // The device's last report lay outside its range: its recorded "brightness" cannot be trusted
  // to mean the device holds it.
  bool MustSend(const std::string& key) const { return outOfRange_.contains(key); }
  // How an attempt on `record` ends for its error count: a confirmed attempt clears it, a failed
  // one adds 1, except a read alone (nothing `sent`) that failed only on a report outside the
  // range: the device answered, and the next attempt sends it its target.
  void CountAttempt(DeviceRecord record, const std::string& key, bool confirmed, bool sent) const;
  // Notes a report of device `key` outside its range (logged when it differs from the last one
  // noted) or, with nullopt, a report within it.
  void NoteReport(const std::string& key, const DeviceRecord& record,
                  std::optional<int64_t> outside);

  const Context& ctx_;
  ScreenWorkers& workers_;
  OptionGetter syncOption_;
  // Devices whose last report lay outside their range, with that report.
  std::map<std::string, int64_t> outOfRange_;
  // Devices whose last attempt failed on such a report alone.
  std::set<std::string> reportOnly_;
  // The value each follower last confirmed under synchronisation. Propagating the same value again
  // (another follower failed) only reads it back: snapped anew from the level it reached, it
  // could land on the level on the other side.
  std::map<std::string, int> followed_;
};

// Level snapping: a value B that is no supported level of `record` moves down to the next lower
// level when it is below `reference`, else up to the next higher level; with no level left in that
// direction it takes the nearest one on the other side. Only levels within the record's "min" and
// "max" count, and the search runs through the sorted levels, never through the values between
// them. Values of screens without a level list (monitors have none) or without a level in their
// range, and supported levels, come back unchanged.
int SnapToLevel(const DeviceRecord& record, int value, int reference);
// As above, with the record's range as the caller has read it.
int SnapToLevel(const DeviceRecord& record, const ValueRange& range, int value, int reference);

}  // namespace dimwell
