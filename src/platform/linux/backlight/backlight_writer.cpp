#include "platform/linux/backlight/backlight_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/linux/unique_fd.h"

namespace dimwell::linux_platform {
namespace {

constexpr std::string_view kBrightnessFile = "brightness";

// The refusals that mean "not this process's file to write"; logind may still write it.
bool NotAllowed(int error) {
  return error == EACCES || error == EPERM || error == EROFS;
}

[[noreturn]] void ThrowWriteError(const std::string& file, int error) {
  throw BacklightWriteError("could not write " + file + ": " + std::strerror(error));
}

// False when the file may not be opened for writing.
bool WriteFile(const BacklightPanel& panel, uint32_t raw) {
  const std::string file = (panel.dir / kBrightnessFile).string();
  // Truncating means nothing to sysfs (as for a shell's "echo 5 > brightness"), but a plain file
  // standing in for it would keep the tail of a longer old value.
  const UniqueFd fd(open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
  if (fd.Get() < 0) {
    if (NotAllowed(errno)) return false;
    ThrowWriteError(file, errno);
  }
  // One write: the kernel takes an attribute's value from a single write call.
  const std::string text = std::to_string(raw);
  const ssize_t written = write(fd.Get(), text.data(), text.size());
  if (written < 0) ThrowWriteError(file, errno);
  if (static_cast<size_t>(written) != text.size()) ThrowWriteError(file, EIO);
  return true;
}

}  // namespace

void WriteRawBrightness(const BacklightPanel& panel, uint32_t raw, Login1Client& login1,
                        WritePath path) {
  if (path == WritePath::FileFirst && WriteFile(panel, raw)) return;
  login1.SetBrightness(panel.name, raw);
}

}  // namespace dimwell::linux_platform
