#include "brightness/brightness_control.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <ranges>
#include <vector>

#include "devices/device_table.h"

namespace dimwell {

namespace {

// syncedValue after a failed propagation: it matches no target, so the next call propagates
// again.
constexpr int kNothingApplied = -1;

// Limited by "max" first and by "min" second, so that "min" wins should the two ever cross.
int LimitToRange(const DeviceRecord& record, int value) {
  return std::max(std::min(value, record.Max()), record.Min());
}

// The supported levels a screen may be sent, ascending: a listed level outside its range is
// never one of them.
std::vector<int32_t> LevelsInRange(const DeviceRecord& record, const ValueRange& range) {
  std::vector<int32_t> levels = record.SupportedLevels();
  std::erase_if(levels, [&](int32_t level) { return level < range.min || level > range.max; });
  return levels;
}

// Read mode adopts the reported value, which lies within the device's range by now; verify mode
// accepts only the expected one.
bool Reconcile(int& value, int64_t reported) {
  if (value == kReadBrightness) {
    value = static_cast<int>(reported);
    return true;
  }
  return reported == value;
}

}  // namespace

Task<bool> BrightnessControl::SendAndVerify(std::string key, int value) {
  DeviceRecord record = Device(key);
  reportOnly_.erase(key);
  if (!workers_.HasScreen(key)) co_return false;
  const ScreenOutcome outcome = co_await workers_.Call(
      key, {.send = value, .read = true, .expected = value, .range = record.Range()});
  const bool confirmed = outcome.accepted && JudgeReading(key, record, value, outcome);
  co_return confirmed;
}

Task<bool> BrightnessControl::UpdateBrightness(std::string key, int brightness) {
  DeviceRecord record = Device(key);
  reportOnly_.erase(key);
  if (!workers_.HasScreen(key)) co_return false;
  const std::optional<int32_t> expected =
      brightness == kReadBrightness ? std::nullopt : std::optional<int32_t>(brightness);
  const ScreenOutcome outcome = co_await workers_.Call(
      key, {.send = std::nullopt, .read = true, .expected = expected, .range = record.Range()});
  co_return JudgeReading(key, record, brightness, outcome);
}

bool BrightnessControl::JudgeReading(const std::string& key, DeviceRecord record, int expected,
                                     const ScreenOutcome& outcome) {
  if (!outcome.read) return false;
  int value = expected;
  // A reported value outside the device's range is no brightness it can hold: it neither
  // confirms a value nor is adopted, and is noted (logged once per value) instead of compared.
  const bool reportOutside = !WithinRange(record, outcome.reported);
  NoteReport(key, record, reportOutside ? std::optional<int64_t>(outcome.reported) : std::nullopt);
  if (reportOutside) {
    reportOnly_.insert(key);
    return false;
  }
  if (!Reconcile(value, outcome.reported)) {
    ctx_.log.Write("] Device #", record.Number(), " brightness check failed: check ", value,
                   " get ", outcome.lookedAgain);
    return false;
  }
  record.SetBrightness(value);
  return true;
}

void BrightnessControl::NoteReport(const std::string& key, const DeviceRecord& record,
                                   std::optional<int64_t> outside) {
  if (!outside) {
    outOfRange_.erase(key);
    return;
  }
  const auto [known, added] = outOfRange_.try_emplace(key, *outside);
  if (!added && known->second == *outside) return;  // logged already
  known->second = *outside;
  LogOutOfRange(ctx_.log, record, *outside);
}

Task<bool> BrightnessControl::FollowActiveDevice(int value) {
  AppState& state = ctx_.state;
  Assoc& devices = state.Devices();
  std::vector<Task<bool>> followers;
  for (const Variant& entry : devices.Keys()) {
    std::string key = entry.ToString();
    const DeviceRecord record(devices[entry]);
    if (key == state.activeKey || !record.Active()) continue;
    const auto followed = followed_.find(key);
    const int target = followed != followed_.end() && followed->second == value
                           ? record.Brightness()
                           : SnapToLevel(record, LimitToRange(record, value), record.Brightness());
    followers.push_back(FollowOne(std::move(key), value, target));
  }
  const std::vector<bool> confirmed = co_await WhenAll(std::move(followers));
  const bool all = std::ranges::all_of(confirmed, [](bool one) { return one; });
  state.syncedValue = all ? value : kNothingApplied;
  co_return all;
}

Task<bool> BrightnessControl::FollowOne(std::string key, int value, int target) {
  const DeviceRecord record = Device(key);
  // A follower that already holds its target gets no command but is still read back: its own
  // buttons may have changed it.
  const bool holds = record.Brightness() == target && !MustSend(key);
  reportOnly_.erase(key);
  const bool confirmed =
      holds ? co_await UpdateBrightness(key, target) : co_await SendAndVerify(key, target);
  CountAttempt(record, key, confirmed, !holds);
  if (confirmed) {
    followed_[key] = value;
  } else {
    followed_.erase(key);
  }
  co_return confirmed;
}

void BrightnessControl::CountAttempt(DeviceRecord record, const std::string& key, bool confirmed,
                                     bool sent) const {
  // A confirmed attempt clears the count; the brightness loop disables a device whose failures
  // pile up.
  if (confirmed) {
    record.SetErrors(0);
  } else if (sent || !reportOnly_.contains(key)) {
    record.SetErrors(record.Errors() + 1);
  }
}

Task<bool> BrightnessControl::SetBrightness(int brightness) {
  // Without an active device there is nothing to send, and no record to count a failure in.
  const std::optional<DeviceRecord> active = ActiveDevice(ctx_.state);
  if (!active) co_return false;
  co_return co_await SetBrightness(*active, brightness);
}

Task<bool> BrightnessControl::SetBrightness(DeviceRecord active, int brightness) {
  AppState& state = ctx_.state;
  const std::string key = state.activeKey;
  bool confirmed = active.Active();
  reportOnly_.erase(key);
  // Retry by state: until set-and-verify confirms the value, the recorded brightness differs and
  // the value goes out again.
  const bool send =
      confirmed && brightness >= 0 && (active.Brightness() != brightness || MustSend(key));
  // A value to send is known before the active device confirms it, so under synchronisation the
  // other devices get theirs at the same time instead of one after another.
  const bool followNow = confirmed && brightness >= 0 && brightness != state.syncedValue &&
                         state.followerCount > 0 && syncOption_();
  bool followed = true;
  if (send && followNow) {
    std::vector<Task<bool>> both;
    both.push_back(SendAndVerify(key, brightness));
    both.push_back(FollowActiveDevice(brightness));
    const std::vector<bool> results = co_await WhenAll(std::move(both));
    confirmed = results[0];
    followed = results[1];
  } else if (send) {
    confirmed = co_await SendAndVerify(key, brightness);
  }
  CountAttempt(active, key, confirmed, send);
  if (send) {
    // Named, for the formatter takes "co_return a && b" for an rvalue reference.
    const bool allConfirmed = confirmed && followed;
    co_return allConfirmed;
  }
  if (followNow) co_return co_await FollowActiveDevice(brightness);
  co_return confirmed;
}

bool BrightnessControl::ReadActiveDeviceQuietly(std::function<void(int read)> onChanged) {
  const std::string key = ctx_.state.activeKey;
  if (key.empty() || !workers_.HasScreen(key)) return false;
  const DeviceRecord record = Device(key);
  const int known = record.Brightness();
  // After a report outside the range, one within it is news: it ends the forced sends.
  const std::optional<int64_t> quietOn =
      MustSend(key) ? std::nullopt : std::optional<int64_t>(known);
  return workers_.ReadQuietly(
      key, record.Range(), quietOn, kQuietReadWhere,
      [this, key, known, onChanged = std::move(onChanged)](const ScreenOutcome& outcome) {
        const AppState& state = ctx_.state;
        if (!state.store || state.activeKey != key) return;
        const DeviceRecord now = Device(key);
        // A value confirmed since the read began is newer than what it found.
        if (now.Brightness() != known) return;
        reportOnly_.erase(key);
        if (JudgeReading(key, now, kReadBrightness, outcome) && now.Brightness() != known)
          onChanged(now.Brightness());
      });
}

void BrightnessControl::ForgetScreen(const std::string& key) {
  followed_.erase(key);
  outOfRange_.erase(key);
  reportOnly_.erase(key);
  ctx_.state.syncedValue = kNothingApplied;
}

bool BrightnessControl::Settled(const DeviceRecord& active, int target) const {
  const AppState& state = ctx_.state;
  if (target < 0 || active.Brightness() != target || active.Errors() != 0 ||
      MustSend(state.activeKey)) {
    return false;
  }
  return state.followerCount == 0 || state.syncedValue == target || !syncOption_();
}

int SnapToLevel(const DeviceRecord& record, int value, int reference) {
  return SnapToLevel(record, record.Range(), value, reference);
}

int SnapToLevel(const DeviceRecord& record, const ValueRange& range, int value, int reference) {
  const std::vector<int32_t> levels = LevelsInRange(record, range);
  // Without a level inside its range a device has nothing to snap to.
  if (levels.empty()) return value;
  const auto above = std::ranges::lower_bound(levels, value);
  if (above != levels.end() && *above == value) return value;
  // Below the reference the value goes to the next lower level, otherwise to the next higher one;
  // beyond the last level in that direction the nearest level on the other side is the only
  // supported value left.
  if (value < reference) return above == levels.begin() ? levels.front() : *std::prev(above);
  return above == levels.end() ? levels.back() : *above;
}

}  // namespace dimwell
