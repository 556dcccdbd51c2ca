#include "platform/sim/sim_event_loop.h"

#include <algorithm>
#include <utility>

#include "core/error_policy.h"

namespace dimwell::sim {
namespace {

constexpr const char* kTimerWhere = "Timer callback";
constexpr const char* kTaskWhere = "Posted task";

// As on Windows, where the message loop never sees an error: while a program runs, one that
// escapes a callback is logged to the program's log and the loop goes on. Without a program (a
// component on its own in a test), it reaches the caller.
void RunCallback(std::string_view where, const std::function<void()>& callback) {
  if (ServiceLog* log = LastResortLog::Current()) {
    RunGuarded(*log, where, callback);
  } else {
    callback();
  }
}

// The worker job running on this thread, and its clock.
struct WorkerClock {
  const SimEventLoop* loop;
  uint64_t now;
};
thread_local WorkerClock* runningWorker = nullptr;

WorkerClock* WorkerOf(const SimEventLoop* loop) {
  return runningWorker != nullptr && runningWorker->loop == loop ? runningWorker : nullptr;
}

}  // namespace

uint64_t SimEventLoop::TickCount64() {
  if (const WorkerClock* worker = WorkerOf(this)) return worker->now;
  return now_;
}

bool SimEventLoop::OnWorker() const {
  return WorkerOf(this) != nullptr;
}

uint64_t SimEventLoop::RunOnWorkerClock(uint64_t start, const std::function<void()>& job) {
  WorkerClock clock{this, std::max(start, now_)};
  WorkerClock* const outer = runningWorker;
  runningWorker = &clock;
  try {
    job();
  } catch (...) {
    runningWorker = outer;
    throw;
  }
  runningWorker = outer;
  return clock.now;
}

void SimEventLoop::Sleep(uint32_t ms) {
  if (WorkerClock* worker = WorkerOf(this)) {
    worker->now += ms;
    return;
  }
  const Busy busy(busy_);
  const uint64_t until = now_ + ms;
  RunOtherThreadUntil(until);
  now_ = until;
  sleptMs_ += ms;
  blockedMs_ += ms;
  longestBlockedMs_ = std::max(longestBlockedMs_, blockedMs_);
}

platform::TimerId SimEventLoop::SetTimer(uint32_t ms, std::function<void()> callback) {
  const platform::TimerId id = nextId_++;
  timers_.emplace(id, Timer{now_ + ms, std::move(callback)});
  return id;
}

void SimEventLoop::KillTimer(platform::TimerId id) {
  timers_.erase(id);
}

void SimEventLoop::Post(std::function<void()> task) {
  tasks_.push_back(std::move(task));
}

void SimEventLoop::PostFromAnyThread(std::function<void()> task) {
  if (const WorkerClock* worker = WorkerOf(this)) {
    // Arrives when the worker, on its own clock, gets to post it.
    otherThread_.emplace(worker->now, [this, task = std::move(task)]() mutable {
      const std::lock_guard lock(crossThreadMutex_);
      crossThreadTasks_.push_back(std::move(task));
    });
    return;
  }
  const std::lock_guard lock(crossThreadMutex_);
  crossThreadTasks_.push_back(std::move(task));
}

bool SimEventLoop::TakeCrossThreadTasks() {
  {
    const std::lock_guard lock(crossThreadMutex_);
    while (!crossThreadTasks_.empty()) {
      tasks_.push_back(std::move(crossThreadTasks_.front()));
      crossThreadTasks_.pop_front();
    }
  }
  return !tasks_.empty();
}

void SimEventLoop::AtOtherThread(uint64_t ms, std::function<void()> callback) {
  otherThread_.emplace(now_ + ms, std::move(callback));
}

void SimEventLoop::RunOtherThreadUntil(uint64_t until) {
  while (!otherThread_.empty() && otherThread_.begin()->first <= until) {
    const auto first = otherThread_.begin();
    now_ = std::max(now_, first->first);
    const std::function<void()> callback = std::move(first->second);
    otherThread_.erase(first);
    callback();
  }
}

uint64_t SimEventLoop::NextTimerDue() const {
  uint64_t due = 0;
  for (const auto& [id, timer] : timers_) {
    if (due == 0 || timer.due < due) due = timer.due;
  }
  return due;
}

uint64_t SimEventLoop::NextDue() const {
  const uint64_t timer = NextTimerDue();
  if (otherThread_.empty()) return timer;
  const uint64_t other = otherThread_.begin()->first;
  return timer == 0 ? other : std::min(timer, other);
}

bool SimEventLoop::RunOneDueTimer() {
  auto earliest = timers_.end();
  for (auto it = timers_.begin(); it != timers_.end(); ++it) {
    if (it->second.due <= now_ &&
        (earliest == timers_.end() || it->second.due < earliest->second.due))
      earliest = it;
  }
  if (earliest == timers_.end()) return false;
  // One-shot: the timer is gone before its callback runs, so the callback may set a new one.
  std::function<void()> callback = std::move(earliest->second.callback);
  timers_.erase(earliest);
  TakeMessage();
  ++messagesTaken_;
  ++timersFired_;
  RunCallback(kTimerWhere, callback);
  return true;
}

void SimEventLoop::ProcessMessages() {
  if (OnWorker()) return;
  const Busy busy(busy_);
  RunOtherThreadUntil(now_);
  // Like a message queue drained once: tasks posted while draining wait for the next round, so a
  // task that re-posts itself cannot spin forever. Timers come after the posted messages.
  TakeMessage();
  TakeCrossThreadTasks();
  std::deque<std::function<void()>> batch;
  batch.swap(tasks_);
  while (!batch.empty()) {
    std::function<void()> task = std::move(batch.front());
    batch.pop_front();
    TakeMessage();
    ++messagesTaken_;
    RunCallback(kTaskWhere, task);
  }
  std::vector<platform::TimerId> due;
  for (const auto& [id, timer] : timers_) {
    if (timer.due <= now_) due.push_back(id);
  }
  std::sort(due.begin(), due.end(),
            [this](auto l, auto r) { return timers_[l].due < timers_[r].due; });
  for (platform::TimerId id : due) {
    auto it = timers_.find(id);
    if (it == timers_.end() || it->second.due > now_) continue;  // killed by an earlier callback
    std::function<void()> callback = std::move(it->second.callback);
    timers_.erase(it);
    TakeMessage();
    ++messagesTaken_;
    ++timersFired_;
    RunCallback(kTimerWhere, callback);
  }
}

void SimEventLoop::Advance(uint64_t ms) {
  const Busy busy(busy_);
  const uint64_t target = now_ + ms;
  ProcessMessages();
  for (;;) {
    const uint64_t next = NextDue();
    if (TakeCrossThreadTasks()) {
      ProcessMessages();
      continue;
    }
    if (next == 0 || next > target) break;
    now_ = std::max(now_, next);
    RunOtherThreadUntil(now_);
    RunOneDueTimer();
  }
  now_ = std::max(now_, target);
  ProcessMessages();
}

void SimEventLoop::Run() {
  const Busy busy(busy_);
  quit_ = false;
  while (!quit_) {
    if (TakeCrossThreadTasks()) {
      ProcessMessages();
      continue;
    }
    const uint64_t next = NextDue();
    if (next == 0) return;
    now_ = std::max(now_, next);
    RunOtherThreadUntil(now_);
    RunOneDueTimer();
  }
}

}  // namespace dimwell::sim
