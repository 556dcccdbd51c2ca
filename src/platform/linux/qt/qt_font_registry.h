// The program's private fonts on Qt: font data built into the executable (Qt's resource system,
// icon_font.qrc) registered with QFontDatabase for this process only. Resource 1 is the icon font
// ("Font Awesome 5 Free Solid"), the font the Windows program carries as RCDATA 1.
//
// The Shell seam's AddPrivateFont and RemovePrivateFont, which LinuxShell delegates to.
// Needs a QGuiApplication.
#pragma once

#include "platform/linux/system/linux_shell.h"
#include "platform/shell.h"

namespace dimwell::linux_qt {

class QtFontRegistry final : public linux_platform::FontRegistry {
 public:
  QtFontRegistry();

  // Registers the built-in font `resourceId`; 0 for an unknown resource or data Qt cannot load.
  platform::FontHandle Add(int resourceId) override;
  // Releases a registration made by Add; an unknown handle is harmless.
  void Remove(platform::FontHandle handle) override;
};

}  // namespace dimwell::linux_qt
