// The Qt event loop as the program's event loop.
//
// Timers are Qt timers of a private object and posted tasks queued invocations on it, so they run
// wherever Qt dispatches events: in ProcessMessages and Run, and also in the modal loops of menus
// and dialogs, as on Windows. Sleep blocks the thread without dispatching, so nothing runs while it
// sleeps. Tasks from other threads are queued invocations of their own: Qt's event queue is safe to
// post to from any thread and keeps the order of one thread's posts. The clock is CLOCK_MONOTONIC
// in milliseconds, the time since the system started (without the time it was suspended).
//
// Needs a QCoreApplication (or QGuiApplication, QApplication) on the same thread.
#pragma once

#include <QEventLoop>
#include <QObject>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>

#include "platform/event_loop.h"

namespace dimwell::linux_qt {

class QtEventLoop final : public QObject, public platform::EventLoop {
 public:
  QtEventLoop() = default;
  ~QtEventLoop() override;
  QtEventLoop(const QtEventLoop&) = delete;
  QtEventLoop& operator=(const QtEventLoop&) = delete;

  uint64_t TickCount64() override;
  void Sleep(uint32_t ms) override;
  // Dispatches every event that is waiting (timers that are due among them) and returns.
  void ProcessMessages() override;
  platform::TimerId SetTimer(uint32_t ms, std::function<void()> callback) override;
  void KillTimer(platform::TimerId id) override;
  void Post(std::function<void()> task) override;
  void PostFromAnyThread(std::function<void()> task) override;
  // Dispatches until Quit(); at once when Quit() was called while no Run was dispatching (from a
  // handler inside ProcessMessages, say).
  void Run() override;
  void Quit() override;

  // Something outside the program ended the application's event loops
  // (QCoreApplication::quit(), as the session manager does when the session ends): `handler`
  // runs once Run has returned for that reason, so the program can end in its own way.
  void SetOnOutsideQuit(std::function<void()> handler) { onOutsideQuit_ = std::move(handler); }

 protected:
  void timerEvent(QTimerEvent* event) override;

 private:
  struct Timer {
    int qtTimer;
    uint64_t due;
    std::function<void()> callback;
  };

  int StartQtTimer(uint64_t ms);
  void RunPostedTasks();
  void WakeForPendingTasks();

  std::map<platform::TimerId, Timer> timers_;
  // Qt's timer ids are reused once killed, the program's ids are not.
  std::map<int, platform::TimerId> byQtTimer_;
  platform::TimerId lastTimerId_ = 0;
  std::deque<std::function<void()>> tasks_;
  bool wakePosted_ = false;
  QEventLoop* running_ = nullptr;
  bool quitPending_ = false;
  std::function<void()> onOutsideQuit_;
};

}  // namespace dimwell::linux_qt
