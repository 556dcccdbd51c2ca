// The screens' workers: every call on a screen runs on a worker, and the coroutine that made it
// goes on on the loop's thread once the outcome is back.
//
// Contract:
//  - One worker per screen, or per WorkerLane the screens share; workers start at their first
//    call. Calls on one worker run in the order they were made.
//  - The lines a screen writes to the log while a call runs are appended on the loop's thread, in
//    their order, before the awaiting coroutine goes on; an error that escapes the screen's call
//    is rethrown there.
//  - A quiet read (ReadQuietly) has no one waiting: its outcome reaches the loop's thread only when
//    it has news, so that a reading that repeats what is known costs that thread no wake-up.
//  - Stop() ends every worker (each waits for its call in progress for a bounded time) and leaves
//    the coroutines still waiting for an outcome suspended for good: their owners destroy them.
#pragma once

#include <atomic>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/context.h"
#include "core/task.h"
#include "devices/device_record.h"
#include "devices/screen_detector.h"
#include "platform/worker.h"

namespace dimwell {

// One call on a screen: a value to send and/or a reading to take after it (not taken when the
// send was refused).
struct ScreenCall {
  std::optional<int32_t> send;
  bool read = false;
  // The value a reading is to confirm (none: any value is adopted) and the range a report must lie
  // in: a report within the range that differs from the expected value is looked at once more on
  // the device, for the line about the mismatch.
  std::optional<int32_t> expected;
  ValueRange range;
};

struct ScreenOutcome {
  bool accepted = false;  // the device accepted the value sent
  bool read = false;      // a reading was taken
  int64_t reported = 0;
  int64_t lookedAgain = 0;  // the second look after a mismatch
};

class ScreenWorkers {
 public:
  ScreenWorkers(const Context& ctx, const ScreensByKey& screens) : ctx_(ctx), screens_(screens) {}
  ~ScreenWorkers() { Stop(); }
  ScreenWorkers(const ScreenWorkers&) = delete;
  ScreenWorkers& operator=(const ScreenWorkers&) = delete;

  // False for a record without a screen: it is never written and never read.
  bool HasScreen(const std::string& key) const { return screens_.contains(key); }

  class CallAwaiter;
  // Makes `call` on the screen of `key`, which has one (HasScreen).
  CallAwaiter Call(const std::string& key, ScreenCall call);

  // Reads the screen of `key` (HasScreen) within `range`, and runs `onNews` on the loop's thread,
  // under the error policy as `where`, unless the screen reported `known` or nothing, and logged
  // nothing.
  // False, and nothing read, while the previous quiet read of the screen is still on its way:
  // reads slower than their period must not pile up on its worker.
  bool ReadQuietly(const std::string& key, ValueRange range, std::optional<int64_t> known,
                   std::string where, std::function<void(const ScreenOutcome&)> onNews);

  // Runs `job` on the worker of `lane` (a screen's key or its WorkerLane), after the calls made on
  // it so far, keeping the lines it logs; `onDone` gets them and any error that escaped `job` on
  // the loop's thread, under the error policy as `where`.
  using LaneJobDone = std::function<void(std::vector<std::string> lines, std::exception_ptr error)>;
  void RunOnLane(const std::string& lane, std::function<void()> job, std::string where,
                 LaneJobDone onDone);
  // Reads the screen of `key` (HasScreen) on its worker and hands a value within `range` to
  // `onRead` on the loop's thread; a failed read, and what the screen logs, go unheard. For a
  // screen that is tried now and then while it fails, whose failure was told when it began.
  void ReadSilently(const std::string& key, ValueRange range, std::string where,
                    std::function<void(int64_t value)> onRead);
  // `screen` leaves the program: it is destroyed on its worker once the calls made on it so far
  // have ended, so that no call is left with a freed screen; its worker stays for the screens that
  // come after it under the same key or lane.
  void Retire(const std::string& key, std::unique_ptr<Screen> screen);

  void Stop();

 private:
  // What a call left for the loop's thread; shared with the worker's job, which outlives the
  // awaiting coroutine when that is destroyed first.
  struct Pending {
    ScreenOutcome outcome;
    std::vector<std::string> lines;
    std::exception_ptr error;
    std::coroutine_handle<> waiting;  // emptied when the awaiting coroutine is destroyed
  };

  // On a worker: runs `job` with what it logs kept in `pending`, and an error escaping it too.
  template <typename Job>
  static void RunCapturing(Pending& pending, Job&& job);
  platform::Worker& WorkerFor(const std::string& key, const Screen& screen);
  platform::Worker& WorkerOfLane(const std::string& lane);
  // Replays the lines a call logged and rethrows the error that escaped it, on the loop's thread.
  ScreenOutcome Deliver(Pending& pending);

  const Context& ctx_;
  const ScreensByKey& screens_;
  std::map<std::string, std::unique_ptr<platform::Worker>, std::less<>> workers_;
  // Per screen: a quiet read is on its way. Set on the loop's thread, cleared on the worker.
  std::map<std::string, std::shared_ptr<std::atomic<bool>>, std::less<>> quietReads_;
  // Outcomes that arrive after Stop() find it expired and resume nothing.
  std::shared_ptr<const bool> running_ = std::make_shared<const bool>(true);
};

class ScreenWorkers::CallAwaiter {
 public:
  CallAwaiter(ScreenWorkers& owner, platform::Worker& worker, Screen& screen, ScreenCall call)
      : owner_(owner),
        worker_(worker),
        screen_(screen),
        call_(call),
        pending_(std::make_shared<Pending>()) {}
  CallAwaiter(CallAwaiter&&) = default;
  ~CallAwaiter() {
    if (pending_) pending_->waiting = {};
  }

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> waiting);
  ScreenOutcome await_resume();

 private:
  ScreenWorkers& owner_;
  platform::Worker& worker_;
  Screen& screen_;
  ScreenCall call_;
  std::shared_ptr<Pending> pending_;
};

}  // namespace dimwell
