#include "app/screen_rediscovery.h"

#include <algorithm>
#include <exception>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

#include "core/error_policy.h"
#include "devices/device_record.h"

namespace dimwell {
namespace {

// Discovery's own worker, where the detector shares no library thread with its screens. No
// screen's key (a digest in hexadecimal) can take this name.
constexpr const char* kDiscoveryLane = "discovery";

// An entry's words, without the time it was written.
std::string_view Words(std::string_view entry) {
  const size_t stamp = entry.find(']');
  return stamp == std::string_view::npos ? entry : entry.substr(stamp);
}

bool LogHolds(const ServiceLog& log, std::string_view entry) {
  return std::ranges::any_of(log.Entries(),
                             [&](const std::string& held) { return Words(held) == Words(entry); });
}

bool Usable(const AppState& state, const std::string& key) {
  const std::optional<DeviceRecord> record = FindDevice(state, key);
  return record && record->Active() && !record->Absent();
}

}  // namespace

// What the detector found, made on its worker and merged on the loop's thread.
struct ScreenRediscovery::Found {
  AppState state;
  ScreensByKey screens;
};

ScreenRediscovery::ScreenRediscovery(const Context& ctx, ScreenDetector& detector,
                                     ScreensByKey& screens, ScreenWorkers& workers,
                                     BrightnessControl& control, TickGate& gate, Hooks hooks)
    : ctx_(ctx),
      detector_(detector),
      screens_(screens),
      workers_(workers),
      control_(control),
      gate_(gate),
      hooks_(std::move(hooks)) {}

ScreenRediscovery::~ScreenRediscovery() {
  Stop();
}

void ScreenRediscovery::Stop() {
  stopped_ = true;
  ctx_.platform.loop.KillTimer(quietTimer_);
  ctx_.platform.loop.KillTimer(retryTimer_);
  quietTimer_ = 0;
  retryTimer_ = 0;
}

void ScreenRediscovery::RetryDisabledLater() {
  if (stopped_ || retryTimer_ != 0 || ctx_.state.IsClosing() || !ctx_.state.store) return;
  if (DisabledScreens().empty()) return;
  retryTimer_ =
      ctx_.platform.loop.SetTimer(kDisabledRetryMs, Guarded(ctx_.log, kDisabledRetryWhere, [this] {
                                    retryTimer_ = 0;
                                    RetryDisabled();
                                  }));
}

std::vector<std::string> ScreenRediscovery::DisabledScreens() {
  std::vector<std::string> keys;
  if (!ctx_.state.HasDevices()) return keys;
  for (const Variant& key : ctx_.state.Devices().Keys()) {
    const DeviceRecord record(ctx_.state.Devices()[key]);
    if (!record.Active() && !record.Absent() && screens_.contains(key.ToString()))
      keys.push_back(key.ToString());
  }
  return keys;
}

void ScreenRediscovery::RetryDisabled() {
  if (stopped_ || ctx_.state.IsClosing() || !ctx_.state.store) return;
  for (const std::string& key : DisabledScreens()) {
    workers_.ReadSilently(key, DeviceRecord(ctx_.state.Devices()[key]).Range(), kDisabledRetryWhere,
                          [this, key](int64_t value) {
                            gate_.RunWhenIdle(kDisabledRetryWhere,
                                              [this, key, value] { EnableAnswering(key, value); });
                          });
  }
  RetryDisabledLater();
}

void ScreenRediscovery::EnableAnswering(const std::string& key, int64_t value) {
  AppState& state = ctx_.state;
  if (stopped_ || state.IsClosing() || !state.store) return;
  const std::optional<DeviceRecord> found = FindDevice(state, key);
  // A discovery since may have enabled it, or found it gone.
  if (!found || found->Active() || found->Absent()) return;
  DeviceRecord record = *found;
  record.SetActive(true);
  record.SetErrors(0);
  record.SetBrightness(static_cast<int32_t>(value));
  control_.ForgetScreen(key);
  ctx_.log.Write("] Device #", record.Number(), " answers again and was enabled");
  hooks_.rebuildMenu();
}

void ScreenRediscovery::OnNotice() {
  if (stopped_ || ctx_.state.IsClosing()) return;
  if (discovering_) {
    // What the discovery under way saw may already be out of date: another one follows it.
    noticedMeanwhile_ = true;
    return;
  }
  platform::EventLoop& loop = ctx_.platform.loop;
  loop.KillTimer(quietTimer_);
  quietTimer_ = loop.SetTimer(kRediscoveryQuietMs, Guarded(ctx_.log, kRediscoveryWhere, [this] {
                                quietTimer_ = 0;
                                Discover();
                              }));
}

void ScreenRediscovery::Discover() {
  if (stopped_ || ctx_.state.IsClosing()) return;
  discovering_ = true;
  auto found = std::make_shared<Found>();
  found->state.store = std::make_unique<Assoc>();
  const std::string lane =
      detector_.WorkerLane().empty() ? kDiscoveryLane : std::string(detector_.WorkerLane());
  // The job has a context of its own: it fills a table of its own and touches nothing the loop's
  // thread owns; what it logs is kept for the loop's thread.
  auto job = [&detector = detector_, &log = ctx_.log, &platform = ctx_.platform, found,
              identify = hooks_.identifyModels()] {
    const Context own{found->state, log, platform};
    found->screens = detector.Detect(
        own, identify, [&log](std::string_view name, const std::function<void()>& step) {
          RunGuarded(log, "Discovery step " + std::string(name), step);
        });
  };
  workers_.RunOnLane(lane, std::move(job), kRediscoveryWhere,
                     [this, found](std::vector<std::string> lines, std::exception_ptr error) {
                       discovering_ = false;
                       if (error) {
                         for (const std::string& line : lines)
                           ctx_.log.AppendEntry(line);
                         std::rethrow_exception(error);
                       }
                       // The table is the tick's and the choice's while they wait for a device.
                       gate_.RunWhenIdle(kRediscoveryWhere,
                                         [this, found, lines = std::move(lines)]() mutable {
                                           Merge(*found, std::move(lines));
                                         });
                     });
}

void ScreenRediscovery::Merge(Found& found, std::vector<std::string> lines) {
  AppState& state = ctx_.state;
  if (!stopped_ && !state.IsClosing() && state.store) {
    const Assoc none;
    const Assoc& foundTable = found.state.HasDevices() ? found.state.Devices() : none;
    const RosterChanges changes = MergeFoundScreens(state.Devices(), foundTable);
    // What the detector says of every screen is news only when the screens changed; an error is
    // news unless the log holds it already, as a screen that never answers would repeat it at
    // every display change.
    for (const std::string& line : lines) {
      const bool newError = line.find("] ERROR!") != std::string::npos && !LogHolds(ctx_.log, line);
      if (changes.Any() || newError) ctx_.log.AppendEntry(line);
    }
    ReplaceScreens(found, changes);
    ++merges_;
    RetryDisabledLater();
    if (changes.Any()) {
      ChooseActiveScreen();
      LogChanges(changes);
      hooks_.rebuildMenu();
      ctx_.log.Write("] Dump:", state.store->Dump(ctx_.platform.locale, false, "", false));
    }
  }
  if (noticedMeanwhile_) {
    noticedMeanwhile_ = false;
    OnNotice();
  }
}

void ScreenRediscovery::ReplaceScreens(Found& found, const RosterChanges& changes) {
  // Every handle is taken anew, also of the screens still there: after a resume or a power cycle
  // the old ones may lead nowhere.
  for (auto it = screens_.begin(); it != screens_.end();) {
    workers_.Retire(it->first, std::move(it->second));
    it = screens_.erase(it);
  }
  for (auto& [key, screen] : found.screens)
    screens_.emplace(key, std::move(screen));
  found.screens.clear();
  for (const auto* keys : {&changes.arrived, &changes.returned, &changes.gone, &changes.enabled}) {
    for (const std::string& key : *keys)
      control_.ForgetScreen(key);
  }
}

void ScreenRediscovery::ChooseActiveScreen() {
  AppState& state = ctx_.state;
  const std::string stored = hooks_.storedChoice();
  if (Usable(state, stored)) {
    state.activeKey = stored;
    return;
  }
  if (Usable(state, state.activeKey)) return;
  // For now, and not stored: the chosen screen is active again when it returns.
  std::optional<int32_t> lowest;
  state.activeKey.clear();
  for (const Variant& key : state.Devices().Keys()) {
    const DeviceRecord record(state.Devices()[key]);
    if (!Usable(state, key.ToString()) || (lowest && *lowest <= record.Number())) continue;
    lowest = record.Number();
    state.activeKey = key.ToString();
  }
}

void ScreenRediscovery::LogChanges(const RosterChanges& changes) {
  AppState& state = ctx_.state;
  const auto write = [&](const std::vector<std::string>& keys, const char* what) {
    for (const std::string& key : keys)
      ctx_.log.Write("] Device #", DeviceRecord(state.Devices()[key]).Number(), what);
  };
  write(changes.arrived, " connected");
  write(changes.returned, " reconnected");
  write(changes.enabled, " answers again and was enabled");
  write(changes.gone, " disconnected");
  if (!changes.gone.empty() && PresentScreens() == 0) ctx_.log.Write("] No screen is connected");
}

int ScreenRediscovery::PresentScreens() {
  int present = 0;
  for (const Variant& key : ctx_.state.Devices().Keys()) {
    if (!DeviceRecord(ctx_.state.Devices()[key]).Absent()) ++present;
  }
  return present;
}

}  // namespace dimwell
