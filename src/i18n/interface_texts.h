// The interface texts of the three languages the program speaks, one table per language.
#pragma once

#include <string>
#include <string_view>

#include "platform/system_info.h"

namespace dimwell {

enum class Language { Russian, Ukrainian, English };

// The words of the tray menu, kept under Store["lang"] by these keys.
struct MenuWords {
  std::string_view settings;
  std::string_view restart;
  std::string_view exit;
  std::string_view monitor;  // in the item of an external monitor
  std::string_view display;  // in the item of a built-in display
};

struct InterfaceTexts {
  std::string_view documentationTab;
  std::string_view serviceInformationTab;
  std::string_view settingsFrame;  // keeps a blank at each end, as a frame caption
  std::string_view autostartOption;
  std::string_view synchronizeOption;
  std::string_view trackOption;
  std::string_view modelOption;
  std::string_view hideOption;
  std::string_view invertOption;
  std::string_view colorCaption;
  std::string_view fontCaption;
  std::string_view stepCaption;
  std::string_view languageCaption;
  // First paragraph of the promotion label.
  std::string_view invitation;
  MenuWords menu;
  // The documentation page, a complete HTML document.
  const std::string& (*documentation)();
};

// The texts of `language` as the program shows them on `family`: on Linux, the autostart option and
// the documentation's passages on the system's services speak of Linux.
const InterfaceTexts& InterfaceTextsFor(Language language, platform::SystemFamily family);

}  // namespace dimwell
