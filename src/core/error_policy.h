// The one error policy of the program.
//
// Dimwell lives all day in the notification area, so no error may end it or silently stop part of
// it. Every entry into the program's logic runs its handler through RunGuarded:
//  - the brightness timer (the tick guards its own device work and the menu rebuild after it, and
//    re-arms the timer whatever happened), and the work a tick deferred to its end (TickGate runs
//    each piece through its own guard), and the news of a tracking read, which no tick waits for
//    (the screens' workers guard it as "Tracking read");
//  - the tray icon's mouse events, the tray menu's items, the settings window's handlers, the
//    window's close and the end-of-session query: the controller binds each of them through
//    Guarded, in one place where it attaches the handlers;
//  - the low-level mouse hook's procedure, guarded where the hook is installed (tray mouse
//    control).
// An error that escapes a handler becomes one service-log line,
//     "] ERROR!  <where> failed: <what>"
// and the program goes on with the next message. Each entry decides what "going on" needs: the
// tick clears tickInProgress and re-arms the timer while runState > 0; the tray menu ends the muted
// state of a rebuild or a device choice (runState back to running, mouse input on) even when it
// failed. Start-up runs each of its steps the same way, so that it always reaches its end.
//
// Below the program's wiring, the platform has a last-resort guard around every callback it runs
// (native view code such as painting the documentation, event-loop timers and messages). While a
// program runs, it reports to the program's log (LastResortLog) the same way and goes on; nothing
// is ever rethrown into the message loop.
//
// Only a failure before the window exists may end the process: the program entry reports it to
// the debugger output and exits with a non-zero code.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "core/service_log.h"
#include "core/task.h"

namespace dimwell {

// Runs `handler`. Returns true when it returned normally, false when an error escaped it and was
// logged. Never throws: should even the log line fail (out of memory), the error is dropped.
bool RunGuarded(ServiceLog& log, std::string_view where,
                const std::function<void()>& handler) noexcept;

// `handler` bound to run through RunGuarded under `where`, with whatever arguments the event
// passes; for attaching event handlers. An output argument (a close action, an answer) keeps the
// value it had when the handler failed.
template <typename Handler>
auto Guarded(ServiceLog& log, std::string where, Handler handler) {
  return [&log, where = std::move(where), handler = std::move(handler)](auto&&... args) {
    RunGuarded(log, where, [&] { handler(std::forward<decltype(args)>(args)...); });
  };
}

// `step`, a coroutine that waits for devices, run under the same policy: true when it ended
// normally, false when an error escaped it and was logged.
Task<bool> RunGuardedAsync(ServiceLog& log, std::string where, Task<void> step);
// `step` as an entry of its own, which its owner starts and no one awaits (TaskGroup): an error
// that escapes it, before or after a wait, is logged under `where`.
Task<void> GuardedEntry(ServiceLog& log, std::string where, Task<void> step);

// The log of the running program, for the platform's last-resort guards. While an instance lives
// those guards report to its log; of several living instances, the newest one's.
class LastResortLog {
 public:
  explicit LastResortLog(ServiceLog& log);
  ~LastResortLog();
  LastResortLog(const LastResortLog&) = delete;
  LastResortLog& operator=(const LastResortLog&) = delete;

  // The log of the newest living instance; null while no program runs.
  static ServiceLog* Current();

 private:
  ServiceLog& log_;
};

}  // namespace dimwell
