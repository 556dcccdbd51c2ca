/*
 * Starts other programs detached from this one: the opener for a document, or this program again
 * for a restart. OpenFile picks the command and SpawnDetached runs it, leaving a thread behind
 * that waits for the child. Before a restart the hook runs first.
 */
#include "platform/linux/system/linux_shell.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace dimwell::linux_platform {
namespace {

// Owns the spawn attributes. valid_ remembers whether init succeeded, so that destroy runs just
// for an initialised object; a copy would destroy it twice.
class SpawnAttributes {
 public:
  SpawnAttributes() { valid_ = posix_spawnattr_init(&attributes_) == 0; }
  ~SpawnAttributes() {
    if (valid_) posix_spawnattr_destroy(&attributes_);
  }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;

  // A new session: no controlling terminal whose hang-up would end the child with this process.
  bool Detach() {
    return valid_ && posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSID) == 0;
  }
  const posix_spawnattr_t* get() const { return &attributes_; }

 private:
  posix_spawnattr_t attributes_{};
  bool valid_ = false;
};

}  // namespace

bool SpawnDetached(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return false;
  // Borrows the strings of `arguments` and ends with the null pointer posix_spawnp needs:
  // {"xdg-open", "a.txt"} makes three elements.
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));  // posix_spawn's signature; not written
  argv.push_back(nullptr);

  SpawnAttributes attributes;
  if (!attributes.Detach()) return false;
  pid_t child = 0;
  if (posix_spawnp(&child, argv[0], nullptr, attributes.get(), argv.data(), environ) != 0)
    return false;
  // Reaped when it ends, so no zombie stays behind while this program runs on.
  std::thread([child] {
    // A signal can interrupt the wait; EINTR repeats it, another result ends the thread.
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

LinuxShell::LinuxShell(std::string executablePath, std::vector<std::string> arguments,
                       FontRegistry& fonts, std::string opener)
    : executablePath_(std::move(executablePath)),
      arguments_(std::move(arguments)),
      fonts_(fonts),
      opener_(std::move(opener)) {}

bool LinuxShell::OpenFile(std::string_view path) {
  // Compared as text, so another spelling of the executable's path goes to the opener.
  if (path == executablePath_) {
    std::vector<std::string> command{std::string(path)};
    command.insert(command.end(), arguments_.begin(), arguments_.end());
    if (beforeRestart_) beforeRestart_();
    return SpawnDetached(command);
  }
  return SpawnDetached({opener_, std::string(path)});
}

}  // namespace dimwell::linux_platform
