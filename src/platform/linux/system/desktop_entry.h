// The XDG autostart entry of "Run at startup": a Desktop Entry file whose Exec line starts the
// program. The settings store hands over the program's start command as the quoted path of the
// executable ("\"/opt/dimwell/dimwell\""); the Exec line holds the same path quoted by the
// Desktop Entry rules (a double-quoted argument with \" \` \$ \\ escaped, "%" doubled, and
// then the backslashes escaped once more as the file's string values require).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dimwell::linux_platform {

// The entry that runs `command`; nullopt unless `command` is one double-quoted,
// non-empty path (the only form the program writes).
std::optional<std::string> AutostartEntry(std::string_view command);

// The command an entry runs: its Exec arguments, each in double quotes, joined by blanks
// (so the program's own entry gives back exactly what it wrote). nullopt for a file without a
// usable Exec line in its [Desktop Entry] group, or one that is switched off (Hidden=true).
std::optional<std::string> AutostartCommand(std::string_view entry);

// The arguments of an Exec value (after the string escapes are undone), or nullopt when its
// quoting is broken.
std::optional<std::vector<std::string>> SplitExec(std::string_view exec);
// One argument quoted for an Exec value.
std::string QuoteExecArgument(std::string_view argument);

}  // namespace dimwell::linux_platform
