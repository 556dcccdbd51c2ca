#include "platform/linux/qt/termination_signal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>
#include <utility>

#include "platform/linux/views/callback_guard.h"

namespace dimwell::linux_qt {

using linux_platform::views::GuardCallback;

namespace {

constexpr std::array kSignals = {SIGTERM, SIGINT, SIGHUP};
// The pipe holds one byte per signal that came; any number of them asks for one end.
constexpr size_t kDrainChunk = 16;

// The pipe's write end, for the signal handler, which can reach nothing else.
int writeEnd = -1;
std::array<struct sigaction, kSignals.size()> previous{};

void OnSignal(int) {
  const int savedErrno = errno;
  const char byte = 1;
  // A full pipe already holds a wake-up; the byte is not needed then.
  static_cast<void>(write(writeEnd, &byte, 1));
  errno = savedErrno;
}

[[noreturn]] void ThrowErrno(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

TerminationSignal::TerminationSignal(std::function<void()> handler) : handler_(std::move(handler)) {
  std::array<int, 2> ends{};
  if (pipe2(ends.data(), O_CLOEXEC | O_NONBLOCK) != 0) ThrowErrno("pipe2");
  readEnd_ = ends[0];
  writeEnd = ends[1];
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < kSignals.size(); ++i) {
    if (sigaction(kSignals[i], &action, &previous[i]) == 0) continue;
    // Undone as far as it got: the object is not made, so its destructor will not run.
    const int error = errno;
    while (i-- > 0)
      sigaction(kSignals[i], &previous[i], nullptr);
    close(readEnd_);
    close(writeEnd);
    writeEnd = -1;
    errno = error;
    ThrowErrno("sigaction");
  }
  notifier_ = std::make_unique<QSocketNotifier>(readEnd_, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
    std::array<char, kDrainChunk> bytes{};
    while (read(readEnd_, bytes.data(), bytes.size()) > 0) {
    }
    GuardCallback("Termination signal", handler_);
  });
}

TerminationSignal::~TerminationSignal() {
  for (size_t i = 0; i < kSignals.size(); ++i)
    sigaction(kSignals[i], &previous[i], nullptr);
  notifier_.reset();
  close(readEnd_);
  close(writeEnd);
  writeEnd = -1;
}

}  // namespace dimwell::linux_qt
