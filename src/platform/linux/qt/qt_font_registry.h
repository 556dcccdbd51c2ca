// The program's private fonts on Qt: font data built into the executable (Qt's resource system,
// icon_font.qrc) registered with QFontDatabase for this process only. Resource 1 is the icon font
// ("Font Awesome 5 Free Solid"), the font the Windows program carries as RCDATA 1.
//
// The Shell seam's AddPrivateFont and RemovePrivateFont, which LinuxShell delegates to.
// Needs a QGuiApplication.
#pragma once

#include <QString>
#include <string>

#include "platform/linux/system/linux_shell.h"
#include "platform/shell.h"

namespace dimwell::linux_qt {

// The face that stands in for the indicator font `face` on this system. The indicator font list
// offers Windows faces ("Tahoma", "Arial", "Trebuchet MS", the values the settings store), which a
// Linux desktop seldom has; each takes the first installed face of its row below that no row
// before it took, so that the three entries show three different faces wherever the system has
// three. Any other face, or one whose row finds nothing, is left to fontconfig's own matching.
//
//   Tahoma         Tahoma, Verdana, DejaVu Sans
//   Arial          Arial, Liberation Sans, Arimo, Nimbus Sans, FreeSans, DejaVu Sans Condensed,
//                  DejaVu Serif
//   Trebuchet MS   Trebuchet MS, Fira Sans, Noto Sans, Cantarell, Ubuntu, DejaVu Sans Light,
//                  DejaVu Sans Mono
//
// (Debian's fonts-dejavu-core alone: DejaVu Sans, DejaVu Serif, DejaVu Sans Mono; with
// fonts-liberation2: DejaVu Sans, Liberation Sans, ...). The installed faces are read once.
QString InstalledFace(const std::string& face);

class QtFontRegistry final : public linux_platform::FontRegistry {
 public:
  QtFontRegistry();

  // Registers the built-in font `resourceId`; 0 for an unknown resource or data Qt cannot load.
  platform::FontHandle Add(int resourceId) override;
  // Releases a registration made by Add; an unknown handle is harmless.
  void Remove(platform::FontHandle handle) override;
};

}  // namespace dimwell::linux_qt
