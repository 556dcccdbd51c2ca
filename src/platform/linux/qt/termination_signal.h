// SIGTERM, SIGINT and SIGHUP (the terminal the program was started from closed) as an event of the
// Qt event loop: the signal handler only writes a byte to a pipe, and a socket notifier on the
// pipe's other end runs the handler on the GUI thread, where the program may do anything. The
// former signal dispositions come back when the object goes.
#pragma once

#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace dimwell::linux_qt {

class TerminationSignal {
 public:
  // Throws std::system_error when the pipe or the signal handlers cannot be set up.
  explicit TerminationSignal(std::function<void()> handler);
  ~TerminationSignal();
  TerminationSignal(const TerminationSignal&) = delete;
  TerminationSignal& operator=(const TerminationSignal&) = delete;

 private:
  int readEnd_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::function<void()> handler_;
};

}  // namespace dimwell::linux_qt
