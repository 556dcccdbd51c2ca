// The GUI thread's message loop as the program's event loop.
//
// Timers and posted tasks are messages to a message-only window of this loop, so they run wherever
// the thread dispatches messages: in ProcessMessages and Run, and also in the modal loops of menus
// and dialogs, as the window framework's timers do. Tasks posted from other threads wait in a queue
// of their own under a lock, held only to add or take tasks, and a message to the loop's window
// wakes the loop for them: PostMessage may be called from any thread and never waits for the
// receiving one. Sleep blocks the thread without taking
// messages, so nothing runs while it sleeps.
#pragma once

#include <windows.h>

#include <cstddef>
#include <deque>
#include <functional>
#include <map>

#include "platform/event_loop.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/window_base.h"

namespace dimwell::win32 {

class Win32EventLoop final : public platform::EventLoop, private WindowBase {
 public:
  // Throws std::system_error when the loop's window cannot be created.
  Win32EventLoop();
  Win32EventLoop(const Win32EventLoop&) = delete;
  Win32EventLoop& operator=(const Win32EventLoop&) = delete;

  uint64_t TickCount64() override { return GetTickCount64(); }
  void Sleep(uint32_t ms) override { ::Sleep(ms); }
  // Dispatches every message waiting in the thread's queue, and returns when none is left.
  void ProcessMessages() override;
  platform::TimerId SetTimer(uint32_t ms, std::function<void()> callback) override;
  void KillTimer(platform::TimerId id) override;
  void Post(std::function<void()> task) override;
  void PostFromAnyThread(std::function<void()> task) override;
  // Dispatches until Quit().
  void Run() override;
  void Quit() override { PostQuitMessage(kExitCode); }

  // Lets a window take a message before it is translated and dispatched (IsDialogMessage for
  // keyboard navigation in a window with controls); the filter answers true when it handled it.
  void SetMessageFilter(std::function<bool(MSG&)> filter) { filter_ = std::move(filter); }

 private:
  static constexpr int kExitCode = 0;
  // Wakes the loop's window to run the posted tasks.
  static constexpr UINT kRunPostedTasks = WM_APP;
  // Wakes the loop's window to run the tasks posted from any thread.
  static constexpr UINT kRunCrossThreadTasks = WM_APP + 1;

  struct Timer {
    uint64_t due;
    std::function<void()> callback;
  };

  void Dispatch(MSG& message);
  void OnTimer(UINT_PTR id);
  void RunPostedTasks();
  void WakeForPendingTasks();
  void RunCrossThreadTasks();
  UINT_PTR NextTimerId();

  // Its destruction also ends its timers.
  UniqueWindow window_;
  std::map<UINT_PTR, Timer> timers_;
  UINT_PTR lastTimerId_ = 0;
  std::deque<std::function<void()>> tasks_;
  bool wakePosted_ = false;
  std::function<bool(MSG&)> filter_;
  // Guards the two below. (The compiler's win32 thread model has no std::mutex.)
  SRWLOCK crossThreadLock_ = SRWLOCK_INIT;
  std::deque<std::function<void()>> crossThreadTasks_;
  // A wake-up message is on its way.
  bool crossThreadWakePosted_ = false;
};

}  // namespace dimwell::win32
