// The shell's open action and the program's private icon font.
#pragma once

#include "platform/shell.h"

namespace dimwell::win32 {

class Win32Shell final : public platform::Shell {
 public:
  bool OpenFile(std::string_view path) override;
  // The font data of the executable's RCDATA resource `resourceId`, registered for this process
  // only (no other program sees the font).
  platform::FontHandle AddPrivateFont(int resourceId) override;
  void RemovePrivateFont(platform::FontHandle handle) override;
};

}  // namespace dimwell::win32
