/*
 * Runs screen calls on worker threads, one worker per lane, and brings their results back to the
 * event loop's thread. A job fills a shared Pending with its outcome, log lines and error, then
 * posts to the loop, where the lines and the error are dealt with. Call resumes a waiting
 * coroutine, while the other paths invoke a callback under RunGuarded. The running_ token ties
 * these together: each posted step checks it first, so once Stop has dropped it, late results are
 * discarded.
 */
#include "devices/screen_workers.h"

#include <utility>

#include "core/error_policy.h"

namespace dimwell {
namespace {

// On the worker: the screen's calls, with the judgement of the reading left to the loop's thread
// but the second look, which needs the device at hand, taken here.
ScreenOutcome Perform(Screen& screen, const ScreenCall& call) {
  ScreenOutcome outcome;
  if (call.send) {
    outcome.accepted = screen.Write(*call.send);
    // After a refused write the read is skipped, so the outcome carries no reading.
    if (!outcome.accepted) return outcome;
  }
  if (!call.read) return outcome;
  outcome.read = screen.Read([&](BrightnessReading& reading) {
    outcome.reported = reading.Value();
    const bool withinRange =
        outcome.reported >= call.range.min && outcome.reported <= call.range.max;
    // With 70 expected in a range of 0 to 100, a reported 65 is looked at again; 70 needs no
    // second look, and 300 is out of range and gets none.
    if (call.expected && withinRange && outcome.reported != *call.expected)
      outcome.lookedAgain = reading.LookAgain();
    // True whatever the value, so outcome.read says only that a reading was obtained, not that it
    // is in range.
    return true;
  });
  return outcome;
}

// The worker a screen's calls share: its own, or the lane it names.
std::string LaneOf(const std::string& key, const Screen& screen) {
  return screen.WorkerLane().empty() ? key : std::string(screen.WorkerLane());
}

}  // namespace

// Lets no exception out of the job: it is kept in `pending` with the captured log lines, so the
// code after this call still runs and can report back.
template <typename Job>
void ScreenWorkers::RunCapturing(Pending& pending, Job&& job) {
  const ServiceLog::Capture capture(pending.lines);
  try {
    std::forward<Job>(job)();
  } catch (...) {
    pending.error = std::current_exception();
  }
}

ScreenWorkers::CallAwaiter ScreenWorkers::Call(const std::string& key, ScreenCall call) {
  // The key must name a screen in screens_: the lookup is not checked.
  Screen& screen = *screens_.find(key)->second;
  return CallAwaiter(*this, WorkerFor(key, screen), screen, call);
}

platform::Worker& ScreenWorkers::WorkerFor(const std::string& key, const Screen& screen) {
  return WorkerOfLane(LaneOf(key, screen));
}

platform::Worker& ScreenWorkers::WorkerOfLane(const std::string& lane) {
  auto found = workers_.find(lane);
  // A lane's worker starts with its first job, so a lane missing from workers_ has never had one.
  if (found == workers_.end()) {
    found = workers_.emplace(lane, ctx_.platform.workers.Start(lane)).first;
  }
  return *found->second;
}

bool ScreenWorkers::ReadQuietly(const std::string& key, ValueRange range,
                                std::optional<int64_t> known, std::string where,
                                std::function<void(const ScreenOutcome&)> onNews) {
  auto& onItsWay = quietReads_[key];
  if (!onItsWay) onItsWay = std::make_shared<std::atomic<bool>>(false);
  // Tests and sets the flag in one step: while a quiet read of this screen is under way, another
  // returns false and queues nothing.
  if (onItsWay->exchange(true)) return false;
  Screen& screen = *screens_.find(key)->second;
  platform::EventLoop& loop = ctx_.platform.loop;
  WorkerFor(key, screen)
      .Run([this, &loop, &screen, range, known, where = std::move(where),
            onNews = std::move(onNews), onItsWay,
            running = std::weak_ptr<const bool>(running_)]() mutable {
        auto pending = std::make_shared<Pending>();
        RunCapturing(*pending, [&] {
          pending->outcome = Perform(
              screen,
              {.send = std::nullopt, .read = true, .expected = std::nullopt, .range = range});
        });
        // Reached even when the read threw, since RunCapturing holds the error. Otherwise the flag
        // would stay set and block every later quiet read of the screen.
        onItsWay->store(false);
        // A read that failed without a word is as quiet as one that repeats the known value: the
        // loop's thread would only find nothing to do.
        const ScreenOutcome& outcome = pending->outcome;
        // With 40 known, a reading of 40 is no news and 41 is; with nothing known, any reading is.
        const bool newValue = outcome.read && (!known || outcome.reported != *known);
        if (!newValue && pending->lines.empty() && !pending->error) return;
        loop.PostFromAnyThread(
            [this, pending, running, where = std::move(where), onNews = std::move(onNews)] {
              // Checked on the loop's thread before `this` is touched.
              if (running.expired()) return;
              RunGuarded(ctx_.log, where, [&] { onNews(Deliver(*pending)); });
            });
      });
  return true;
}

// Appends the captured lines before rethrowing, so that what the screen logged comes ahead of the
// report of the error.
ScreenOutcome ScreenWorkers::Deliver(Pending& pending) {
  for (const std::string& line : pending.lines)
    ctx_.log.AppendEntry(line);
  if (pending.error) std::rethrow_exception(pending.error);
  return pending.outcome;
}

// Unlike Deliver, this leaves the log and the error to `onDone`, which receives both and decides
// what becomes of them.
void ScreenWorkers::RunOnLane(const std::string& lane, std::function<void()> job, std::string where,
                              LaneJobDone onDone) {
  platform::EventLoop& loop = ctx_.platform.loop;
  WorkerOfLane(lane).Run([this, &loop, job = std::move(job), where = std::move(where),
                          onDone = std::move(onDone),
                          running = std::weak_ptr<const bool>(running_)]() mutable {
    auto pending = std::make_shared<Pending>();
    RunCapturing(*pending, job);
    loop.PostFromAnyThread(
        [this, pending, running, where = std::move(where), onDone = std::move(onDone)] {
          if (running.expired()) return;
          RunGuarded(ctx_.log, where,
                     [&] { onDone(std::move(pending->lines), std::move(pending->error)); });
        });
  });
}

void ScreenWorkers::ReadSilently(const std::string& key, ValueRange range, std::string where,
                                 std::function<void(int64_t value)> onRead) {
  Screen& screen = *screens_.find(key)->second;
  // Shared by both lambdas: the worker fills it, and the loop's thread reads it once the job is
  // over. It stays empty when the read fails or the value is out of range.
  auto read = std::make_shared<std::optional<int64_t>>();
  RunOnLane(
      LaneOf(key, screen),
      [&screen, range, read] {
        screen.Read([&](BrightnessReading& reading) {
          const int64_t value = reading.Value();
          if (value >= range.min && value <= range.max) *read = value;
          return true;
        });
      },
      std::move(where),
      [read, onRead = std::move(onRead)](std::vector<std::string> /*lines*/,
                                         std::exception_ptr error) {
        // Thrown inside RunOnLane's RunGuarded, so an error is still handled under `where`,
        // although the captured lines are dropped.
        if (error) std::rethrow_exception(error);
        if (*read) onRead(**read);
      });
}

// Jobs hold the screen by reference, so it is destroyed by a job on the same lane rather than here
// on the caller's thread.
void ScreenWorkers::Retire(const std::string& key, std::unique_ptr<Screen> screen) {
  if (!screen || running_ == nullptr) return;
  const std::string lane = LaneOf(key, *screen);
  if (!workers_.contains(lane)) return;  // never called: nothing can still hold it
  // std::function wants a copyable job: the screen rides in a shared pointer.
  std::shared_ptr<Screen> leaving(std::move(screen));
  workers_.find(lane)->second->Run([leaving = std::move(leaving)]() mutable { leaving.reset(); });
}

void ScreenWorkers::Stop() {
  // Dropped first, so that results arriving from here on find the token expired.
  running_.reset();
  if (!workers_.empty()) ctx_.platform.workers.BeginStop();
  workers_.clear();
}

void ScreenWorkers::CallAwaiter::await_suspend(std::coroutine_handle<> waiting) {
  pending_->waiting = waiting;
  platform::EventLoop& loop = owner_.ctx_.platform.loop;
  worker_.Run([&loop, &screen = screen_, call = call_, pending = pending_,
               running = std::weak_ptr<const bool>(owner_.running_)] {
    RunCapturing(*pending, [&] { pending->outcome = Perform(screen, call); });
    loop.PostFromAnyThread([pending, running] {
      if (running.expired() || !pending->waiting) return;
      // The handle is cleared as it is taken, so the coroutine is resumed at most once, on the
      // loop's thread.
      std::exchange(pending->waiting, {}).resume();
    });
  });
}

ScreenOutcome ScreenWorkers::CallAwaiter::await_resume() {
  // An error from the worker is rethrown here, into the awaiting coroutine.
  return owner_.Deliver(*pending_);
}

}  // namespace dimwell
