// The shell seam on Linux. OpenFile hands a document to the desktop's opener (xdg-open); the
// program's own executable (a restart) is started again instead, with the arguments this process
// was started with, so that a restarted demo (--demo) stays a demo. Processes are started with
// posix_spawnp from an argument vector (no shell parses anything), in a session of their own so
// that they outlive this process and its terminal; a helper thread reaps each one. The result
// tells whether the process started, not how it ended.
//
// Private fonts need the GUI toolkit, which this library does not use: AddPrivateFont and
// RemovePrivateFont go to the FontRegistry the program passes in.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/shell.h"

namespace dimwell::linux_platform {

class FontRegistry {
 public:
  virtual ~FontRegistry() = default;
  virtual platform::FontHandle Add(int resourceId) = 0;
  virtual void Remove(platform::FontHandle handle) = 0;
};

// Starts `arguments` (the program first, found through PATH when it has no slash) detached;
// false when it could not be started.
bool SpawnDetached(const std::vector<std::string>& arguments);

class LinuxShell final : public platform::Shell {
 public:
  static constexpr std::string_view kDefaultOpener = "xdg-open";

  // `executablePath`: this program's executable; `arguments`: its own arguments (argv without
  // argv[0]). `opener`: the program that opens documents.
  LinuxShell(std::string executablePath, std::vector<std::string> arguments, FontRegistry& fonts,
             std::string opener = std::string(kDefaultOpener));

  bool OpenFile(std::string_view path) override;
  // Runs just before a restart starts the successor (the program gives up what the successor must
  // own, such as its name on the session bus).
  void SetBeforeRestart(std::function<void()> hook) { beforeRestart_ = std::move(hook); }
  platform::FontHandle AddPrivateFont(int resourceId) override { return fonts_.Add(resourceId); }
  void RemovePrivateFont(platform::FontHandle handle) override { fonts_.Remove(handle); }

 private:
  std::string executablePath_;
  std::vector<std::string> arguments_;
  FontRegistry& fonts_;
  std::string opener_;
  std::function<void()> beforeRestart_;
};

}  // namespace dimwell::linux_platform
