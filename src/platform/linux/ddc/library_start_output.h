// What libddcutil writes while it sets itself up, kept off the terminal.
//
// libddcutil 1.4 initialises itself when it is loaded, before main(), and may print there (on a
// machine without /sys/class/drm: "Unable to open directory /sys/class/drm: ..." and "No video
// cards found in /sys/class/drm. Disabling experimental detection of display hotplug events.").
// Only the program's executable can run code before the libraries' constructors: it sends stdout
// and stderr to a memory file from its pre-initialisation array and brings them back from its
// first constructor, which runs after every library's. The text is kept until taken.
#pragma once

#include <string>

namespace dimwell::linux_platform {

// What stdout and stderr received while the libraries were set up; empty after the first call.
std::string TakeLibraryStartOutput();

}  // namespace dimwell::linux_platform
