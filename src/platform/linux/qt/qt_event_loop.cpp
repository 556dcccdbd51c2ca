#include "platform/linux/qt/qt_event_loop.h"

#include <QCoreApplication>
#include <QTimerEvent>
#include <algorithm>
#include <cerrno>
#include <ctime>
#include <limits>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "platform/linux/views/callback_guard.h"

namespace dimwell::linux_qt {

using linux_platform::views::GuardCallback;

namespace {

constexpr uint64_t kMsPerSecond = 1000;
constexpr uint64_t kNsPerMs = 1000 * 1000;

}  // namespace

QtEventLoop::~QtEventLoop() {
  for (const auto& [id, timer] : timers_)
    killTimer(timer.qtTimer);
}

uint64_t QtEventLoop::TickCount64() {
  timespec now{};
  // CLOCK_MONOTONIC cannot fail on Linux with a valid pointer; the check keeps a broken system
  // from handing out a garbage time.
  if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) {
    throw std::system_error(errno, std::generic_category(), "clock_gettime");
  }
  return static_cast<uint64_t>(now.tv_sec) * kMsPerSecond +
         static_cast<uint64_t>(now.tv_nsec) / kNsPerMs;
}

void QtEventLoop::Sleep(uint32_t ms) {
  timespec rest{static_cast<time_t>(ms / kMsPerSecond),
                static_cast<long>(ms % kMsPerSecond * kNsPerMs)};
  // A signal cuts the sleep short; the rest is slept after it.
  while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
  }
}

void QtEventLoop::ProcessMessages() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

int QtEventLoop::StartQtTimer(uint64_t ms) {
  // Qt's coarse timers may fire up to 5% early; precise ones keep to the millisecond.
  const int qtTimer = startTimer(
      static_cast<int>(std::min<uint64_t>(ms, std::numeric_limits<int>::max())), Qt::PreciseTimer);
  if (qtTimer == 0) throw std::runtime_error("QObject::startTimer failed");
  return qtTimer;
}

platform::TimerId QtEventLoop::SetTimer(uint32_t ms, std::function<void()> callback) {
  const platform::TimerId id = ++lastTimerId_;
  const int qtTimer = StartQtTimer(ms);
  timers_.emplace(id, Timer{qtTimer, TickCount64() + ms, std::move(callback)});
  byQtTimer_[qtTimer] = id;
  return id;
}

void QtEventLoop::KillTimer(platform::TimerId id) {
  const auto found = timers_.find(id);
  if (found == timers_.end()) return;
  killTimer(found->second.qtTimer);
  byQtTimer_.erase(found->second.qtTimer);
  timers_.erase(found);
}

void QtEventLoop::timerEvent(QTimerEvent* event) {
  const auto known = byQtTimer_.find(event->timerId());
  if (known == byQtTimer_.end()) return;
  const auto found = timers_.find(known->second);
  GuardCallback("Timer callback", [&] {
    // The system timer and the tick count round differently; a one-shot timer must not fire
    // early, so it waits for the rest.
    const uint64_t now = TickCount64();
    if (now < found->second.due) {
      killTimer(found->second.qtTimer);
      byQtTimer_.erase(known);
      found->second.qtTimer = StartQtTimer(found->second.due - now);
      byQtTimer_[found->second.qtTimer] = found->first;
      return;
    }
    // One-shot: gone before its callback runs, so that the callback may set a new one.
    killTimer(found->second.qtTimer);
    byQtTimer_.erase(known);
    const std::function<void()> callback = std::move(found->second.callback);
    timers_.erase(found);
    callback();
  });
}

void QtEventLoop::Post(std::function<void()> task) {
  tasks_.push_back(std::move(task));
  WakeForPendingTasks();
}

void QtEventLoop::PostFromAnyThread(std::function<void()> task) {
  QMetaObject::invokeMethod(
      this, [task = std::move(task)] { GuardCallback("Posted task", task); }, Qt::QueuedConnection);
}

void QtEventLoop::WakeForPendingTasks() {
  // One queued invocation at a time, however many tasks wait.
  if (tasks_.empty() || wakePosted_) return;
  QMetaObject::invokeMethod(
      this,
      [this] {
        GuardCallback("Posted task", [this] { RunPostedTasks(); });
        // Tasks left behind by one that threw still need their turn.
        GuardCallback("Posted task", [this] { WakeForPendingTasks(); });
      },
      Qt::QueuedConnection);
  wakePosted_ = true;
}

void QtEventLoop::RunPostedTasks() {
  wakePosted_ = false;
  // Only the tasks that wait now: those they post wait behind the events queued meanwhile, so a
  // task that posts itself again cannot keep those waiting.
  for (size_t due = tasks_.size(); due > 0; --due) {
    const std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    task();
  }
}

void QtEventLoop::Run() {
  if (!quitPending_) {
    QEventLoop loop;
    running_ = &loop;
    loop.exec();
    running_ = nullptr;
  }
  const bool outside = !quitPending_;
  quitPending_ = false;
  if (outside && onOutsideQuit_) onOutsideQuit_();
}

void QtEventLoop::Quit() {
  quitPending_ = true;
  if (running_ != nullptr) running_->quit();
}

}  // namespace dimwell::linux_qt
