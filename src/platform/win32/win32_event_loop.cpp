#include "platform/win32/win32_event_loop.h"

#include <string_view>
#include <utility>

#include "platform/win32/callback_guard.h"
#include "platform/win32/last_error.h"

namespace dimwell::win32 {
namespace {

constexpr const wchar_t* kWindowClassName = L"DimwellEventLoop";
constexpr std::string_view kTimerWhere = "Timer callback";
constexpr std::string_view kTaskWhere = "Posted task";

class ExclusiveLock {
 public:
  explicit ExclusiveLock(SRWLOCK& lock) : lock_(lock) { AcquireSRWLockExclusive(&lock_); }
  ~ExclusiveLock() { ReleaseSRWLockExclusive(&lock_); }
  ExclusiveLock(const ExclusiveLock&) = delete;
  ExclusiveLock& operator=(const ExclusiveLock&) = delete;

 private:
  SRWLOCK& lock_;
};

}  // namespace

Win32EventLoop::Win32EventLoop() {
  OnMessage(WM_TIMER, kTimerWhere, [this](const WindowMessage& message) {
    OnTimer(message.wParam);
    return kHandled;
  });
  OnMessage(kRunPostedTasks, kTaskWhere, [this](const WindowMessage&) {
    // A task that throws is reported here, so that the tasks it left behind still get their turn.
    GuardCallback(kTaskWhere, [this] { RunPostedTasks(); });
    WakeForPendingTasks();
    return kHandled;
  });
  OnMessage(kRunCrossThreadTasks, kTaskWhere, [this](const WindowMessage&) {
    GuardCallback(kTaskWhere, [this] { RunCrossThreadTasks(); });
    return kHandled;
  });
  // A message-only window: it receives posted messages and timers but is never shown, enumerated
  // or sent broadcasts.
  window_ = CreateBound({.name = kWindowClassName}, 0, 0, HWND_MESSAGE);
}

void Win32EventLoop::Dispatch(MSG& message) {
  if (!filter_ || !filter_(message)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void Win32EventLoop::ProcessMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // Quit() was called while a handler waited here: leave the request for Run, which ends on it.
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    Dispatch(message);
  }
}

void Win32EventLoop::Run() {
  MSG message;
  for (;;) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) return;  // WM_QUIT
    if (got == -1) ThrowLastError("GetMessageW");
    Dispatch(message);
  }
}

UINT_PTR Win32EventLoop::NextTimerId() {
  // 0 is no timer id; after a wrap-around, ids of timers still pending are skipped.
  do {
    ++lastTimerId_;
  } while (lastTimerId_ == 0 || timers_.contains(lastTimerId_));
  return lastTimerId_;
}

platform::TimerId Win32EventLoop::SetTimer(uint32_t ms, std::function<void()> callback) {
  const UINT_PTR id = NextTimerId();
  if (::SetTimer(window_.Get(), id, ms, nullptr) == 0) ThrowLastError("SetTimer");
  timers_.emplace(id, Timer{TickCount64() + ms, std::move(callback)});
  return id;
}

void Win32EventLoop::KillTimer(platform::TimerId id) {
  const auto found = timers_.find(static_cast<UINT_PTR>(id));
  if (found == timers_.end() || found->first != id) return;
  ::KillTimer(window_.Get(), found->first);
  timers_.erase(found);
}

void Win32EventLoop::OnTimer(UINT_PTR id) {
  const auto found = timers_.find(id);
  if (found == timers_.end()) return;  // killed after the system had generated its message
  // WM_TIMER follows the system's timer resolution and may come a little before the tick count
  // reaches the due time; a one-shot timer must not fire early, so it waits for the rest.
  const uint64_t now = TickCount64();
  if (now < found->second.due) {
    if (::SetTimer(window_.Get(), id, static_cast<UINT>(found->second.due - now), nullptr) == 0) {
      ThrowLastError("SetTimer");
    }
    return;
  }
  // One-shot: gone before its callback runs, so that the callback may set a new one.
  ::KillTimer(window_.Get(), id);
  const std::function<void()> callback = std::move(found->second.callback);
  timers_.erase(found);
  callback();
}

void Win32EventLoop::Post(std::function<void()> task) {
  tasks_.push_back(std::move(task));
  WakeForPendingTasks();
}

void Win32EventLoop::WakeForPendingTasks() {
  // One wake-up message at a time, however many tasks wait, so posting never fills the queue.
  if (tasks_.empty() || wakePosted_) return;
  if (!PostMessageW(window_.Get(), kRunPostedTasks, 0, 0)) ThrowLastError("PostMessageW");
  wakePosted_ = true;
}

void Win32EventLoop::PostFromAnyThread(std::function<void()> task) {
  // The window handle is set once, before any other thread can know the loop.
  const HWND window = window_.Get();
  bool wake = false;
  {
    const ExclusiveLock lock(crossThreadLock_);
    crossThreadTasks_.push_back(std::move(task));
    wake = !crossThreadWakePosted_;
    crossThreadWakePosted_ = true;
  }
  // One wake-up message at a time, so a flood of posts never fills the thread's queue. Should the
  // queue be full even so, the task waits and the next post tries the wake-up again: a throw here
  // would reach a thread that has nobody to report to.
  if (wake && !PostMessageW(window, kRunCrossThreadTasks, 0, 0)) {
    const ExclusiveLock lock(crossThreadLock_);
    crossThreadWakePosted_ = false;
  }
}

void Win32EventLoop::RunCrossThreadTasks() {
  std::deque<std::function<void()>> batch;
  {
    const ExclusiveLock lock(crossThreadLock_);
    batch.swap(crossThreadTasks_);
    crossThreadWakePosted_ = false;
  }
  // Each under the guard of its own, so that one that throws leaves the others their turn.
  for (const std::function<void()>& task : batch) {
    GuardCallback(kTaskWhere, task);
  }
}

void Win32EventLoop::RunPostedTasks() {
  wakePosted_ = false;
  // Only the tasks that wait now: those they post get a wake-up of their own behind the messages
  // queued meanwhile, so a task that posts itself again cannot keep those waiting.
  for (size_t due = tasks_.size(); due > 0; --due) {
    const std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    task();
  }
}

}  // namespace dimwell::win32
