// A brightness that did not reach a backlight, by either way of writing it (its sysfs file or
// logind). The text is a clause that says what failed and why ("could not write <file>: <errno
// text>", "logind did not set the brightness: <D-Bus error>"), for the panel's line in the log.
#pragma once

#include <stdexcept>

namespace dimwell::linux_platform {

class BacklightWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace dimwell::linux_platform
