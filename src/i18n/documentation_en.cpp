/*
 * Builds the English manual as one HTML string for each system family. Page() holds the whole text
 * once and takes the passages that differ from a SystemPassages table, so a change to the shared
 * text reaches both pages. Each public function composes its page on its first call and hands out
 * that same string afterwards. The texts enter the page as they stand, without escaping, so a
 * character that means something in HTML must not be added carelessly.
 */
#include "i18n/documentation.h"

#include "i18n/documentation_markup.h"

namespace dimwell {

namespace {

// slowStart begins with a blank because Page() appends it to the last sentence of a paragraph; the
// other two passages are blocks of their own and need none.
constexpr SystemPassages kWindows{
    .displays =
        "To support displays on Windows, the Windows Management Instrumentation (WMI) service must "
        "be active.",
    .noDisplay =
        "The problem is the disabled WMI service or Windows Management Instrumentation (Winmgmt). "
        "Turn it on.",
    .slowStart =
        " Also, a slow start of the Dimwell will be observed if the WMI service is disabled.",
};

// A passage with nothing to add must still be a valid string, not a null pointer: Page() makes
// std::string values out of all three.
constexpr SystemPassages kLinux{
    .displays =
        "On Linux, laptop displays are read in /sys/class/backlight and dimmed through logind; "
        "monitors need the i2c-dev module and access to /dev/i2c-N, which the udev rule of the "
        "Dimwell package grants.",
    .noDisplay =
        "The problem is a display that the kernel does not list in /sys/class/backlight, or a "
        "session that logind does not allow to set its brightness. Start Dimwell in your desktop "
        "session.",
    .slowStart = "",
};

// Each top-level element of the list becomes one block with an empty line after it, and a question
// is tied to its answer only by standing right before it. Commas therefore matter: neighbouring
// literals without a comma merge into one paragraph, while a comma between them splits it in two.
// The pieces of one paragraph also need their own blank at the seam.
std::string Page(const SystemPassages& system) {
  // The elements are converted to std::string, whether they come from a literal, a passage, Bold()
  // or LineBlock(). The slow start answer is wrapped in std::string by hand, since two character
  // pointers cannot be added.
  return ComposePage({
      Bold("General information"),
      "DDC/CI protocol support must be enabled in the monitor settings.",
      "Monitors that are connected with a VGA (D-sub) cable may not be available.",
      "On some monitors, it may be necessary to enable User or Custom mode to activate brightness "
      "control instead of the preset [Standard, Game, sRGB, etc.].",
      system.displays,
      Bold("Control"),
      "The program is controlled by the mouse. Possible actions with the Dimwell icon in the "
      "notification area (tray):",
      LineBlock({"Right click - program menu;",
                 "Left click - anti-blinding (click again to return);",
                 "Scroll up/down - brightness control;"}),
      Bold("Frequently asked Questions"),
      Bold("According to the service information, Dimwell sees my monitor, but the brightness "
           "control does not work, the monitor is not in the menu. Why?"),
      "Possible reasons for this:",
      LineBlock({"1) The DDC/CI protocol is not enabled in the monitor or this protocol is not "
                 "supported by it;",
                 "2) The monitor is connected via a VGA (D-sub) cable, while the DDC/CI of the "
                 "monitor is implemented only on DVI/HDMI/DP ports;",
                 "3) The monitor has a special display mode that does not allow you to control the "
                 "brightness (as a rule, these are standard sRGB, Bright, etc. modes);"}),
      Bold("Why are devices numbered differently from Windows?"),
      "The Dimwell numbers its own devices in the order in which they are found. The numbering is "
      "not related to that in Windows.",
      Bold("The program does not see my laptop display! Because of which?"),
      system.noDisplay,
      Bold("I connected a second monitor and turned on DDC/CI, but the program does not see it! "
           "What to do?"),
      "Just restart Dimwell, the program scans for available monitors only once - at startup.",
      Bold("In the service information, I see periodic errors in changing/measuring brightness. "
           "How to get rid of them?"),
      "No way. Sending a command to the monitor or display and receiving a response is a rather "
      "slow operation (15-40 ms), therefore, when adjusting the brightness, errors may occur due "
      "to overlapping commands. Dimwell independently detects such errors and simply resends the "
      "missed command, this is a normal situation.",
      Bold("Why are there no 75% and 80% levels when adjusting the brightness on a laptop, why "
           "can't I set 66%?"),
      "For built-in displays, as a rule, a limited number of brightness levels are available, "
      "which are predefined by the laptop manufacturer, so more precise adjustment is not "
      "possible.",
      Bold("How do I get all my monitors to dim in sync?"),
      "Just turn on synchronization in the program settings. If you have a laptop and you adjust "
      "the brightness of the display of this laptop with regular buttons and want all connected "
      "monitors to synchronize with it, then select the laptop display as the main device in the "
      "Dimwell menu and enable brightness tracking for displays in the program settings.",
      Bold("Why does Dimwell start very slowly?"),
      std::string(
          "You have probably turned on the recognition of the monitor model. Polling a monitor "
          "using the DDC/CI protocol is a slow operation, if you have 5 monitors connected, then "
          "the program launch may take more than 10 seconds.") +
          system.slowStart,
      Bold("My monitor is called differently from what it is named in Windows and in Dimwell. How "
           "did it happen?"),
      "Dimwell and Windows only see the name of the monitor that it tells them (EDID information). "
      "Dimwell can also detect the monitor model via DDC/CI, if enabled in the settings. But both "
      "the first information and the second may not coincide with the information indicated by the "
      "manufacturer on the box with the monitor due to marketing features or labeling rules for "
      "the model range.",
      Bold("The monitor has become inactive (grayed out in the menu)! The monitor disappeared from "
           "the menu, why?"),
      "If you changed the monitor settings and the brightness control became unavailable, or if "
      "you disconnected the monitor, the program will try to execute the command 15 times, after "
      "which the monitor is marked as inactive or removed from the menu (depending on the program "
      "settings).",
  });
}

}  // namespace

const std::string& EnglishDocumentation() {
  // Initialized once, on the first call, even if several threads arrive together. Being static,
  // the string outlives the call, so callers may keep the reference while the program runs.
  static const std::string page = Page(kWindows);
  return page;
}

const std::string& EnglishLinuxDocumentation() {
  // A separate static from the Windows one: asking for one page neither composes nor changes the
  // other.
  static const std::string page = Page(kLinux);
  return page;
}

}  // namespace dimwell
