// Shell and private font seam.
//
// Contract:
//  - OpenFile starts `path` through the shell's open action with no parameters, no working
//    directory and a normal window; the result is reported but the program does not depend on it.
//  - AddPrivateFont registers the font held in the program's own resource `resourceId` for
//    this process only; it returns 0 on failure. RemovePrivateFont releases that registration.
#pragma once

#include <cstdint>
#include <string_view>

namespace dimwell::platform {

using FontHandle = uintptr_t;

class Shell {
 public:
  virtual ~Shell() = default;
  virtual bool OpenFile(std::string_view path) = 0;
  virtual FontHandle AddPrivateFont(int resourceId) = 0;
  virtual void RemovePrivateFont(FontHandle handle) = 0;
};

}  // namespace dimwell::platform
