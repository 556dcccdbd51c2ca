#include "platform/linux/ddc/library_start_output.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

namespace dimwell::linux_platform {
namespace {

constexpr int kStreams[] = {STDOUT_FILENO, STDERR_FILENO};
// The lowest descriptor a saved copy may take: above the standard three.
constexpr int kFirstFreeFd = 3;

int captureFd = -1;
int savedFds[2] = {-1, -1};
std::string* startOutput = nullptr;

// Runs before any library's constructor: system calls only, nothing of the C++ runtime.
void BeginCapture(int, char**, char**) {
  captureFd = memfd_create("libddcutil-start", MFD_CLOEXEC);
  if (captureFd < 0) return;
  for (int i = 0; i < 2; ++i) {
    // A stream that is closed (-1 here) is closed again afterwards.
    savedFds[i] = fcntl(kStreams[i], F_DUPFD_CLOEXEC, kFirstFreeFd);
    dup2(captureFd, kStreams[i]);
  }
}

[[gnu::section(".preinit_array"), gnu::used]] void (*const kBeginCapture)(int, char**,
                                                                          char**) = BeginCapture;

// The executable's constructors run after those of every library it loads.
[[gnu::constructor(101)]] void EndCapture() {
  if (captureFd < 0) return;
  std::fflush(stdout);
  std::fflush(stderr);
  for (int i = 0; i < 2; ++i) {
    if (savedFds[i] >= 0) {
      dup2(savedFds[i], kStreams[i]);
      close(savedFds[i]);
    } else {
      close(kStreams[i]);
    }
  }
  // stdout was first used while it went to a file, so stdio made it fully buffered.
  if (isatty(STDOUT_FILENO) == 1) std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::string text;
  char buffer[4096];
  off_t offset = 0;
  for (ssize_t got; (got = pread(captureFd, buffer, sizeof buffer, offset)) > 0; offset += got)
    text.append(buffer, static_cast<size_t>(got));
  close(captureFd);
  captureFd = -1;
  startOutput = new std::string(std::move(text));  // taken, and freed, by the program
}

}  // namespace

std::string TakeLibraryStartOutput() {
  if (startOutput == nullptr) return std::string();
  std::string text = std::move(*startOutput);
  delete startOutput;
  startOutput = nullptr;
  return text;
}

}  // namespace dimwell::linux_platform
