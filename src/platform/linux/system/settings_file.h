// The program's settings key kept as a text file ($XDG_CONFIG_HOME/dimwell/settings), one value a
// line, with the registry's value names and types:
//
//   # Dimwell settings          comment; empty lines are ignored as well
//   sz sync=                    a text value that is present with empty text (a set flag)
//   sz color=FF8000
//   dword level=42              decimal, within 32 bits ("qword": within 64 bits)
//
// A line is "<type> <name>=<data>". Types: "sz" (text), "expand_sz", "dword", "qword", and
// "binary", "multi_sz", "other", whose data is kept as text (the program never writes them, but
// a value of such a type must still read as a non-text value). The name ends at the first "="
// that is not escaped. Name and data take the escapes "\\", "\=", "\n", "\r", "\t" and "\xHH"
// (any byte); raw control characters and bytes that are not UTF-8 are not allowed, so every byte
// string round-trips and the file stays readable text. One carriage return before the line end
// is tolerated (a file edited on Windows). Value names compare ignoring ASCII case, as the
// registry's do.
//
// A damaged line (unknown type, bad escape, number out of range, raw junk, a repeated name, a line
// longer than kMaxSettingsLineBytes) is reported and treated as absent; every other line is kept.
// A file longer than kMaxSettingsFileBytes is read up to that size, the rest reported once.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"

namespace dimwell::linux_platform {

// Far above anything the program stores (a device key is a few hundred bytes), low enough that a
// file of junk cannot make the program hold much of it.
inline constexpr size_t kMaxSettingsLineBytes = 16 * 1024;
inline constexpr size_t kMaxSettingsFileBytes = 1024 * 1024;

struct SettingsEntry {
  std::string name;
  platform::RegistryValue value;
};

struct SettingsDamage {
  size_t line = 0;     // 1-based
  std::string reason;  // short English text
  std::string raw;     // the line as it stands (cut to kMaxSettingsLineBytes)
};

struct SettingsFileContent {
  std::vector<SettingsEntry> entries;  // in file order
  std::vector<SettingsDamage> damage;
};

SettingsFileContent ParseSettingsFile(std::string_view text);

// The file holding `entries`; nullopt when one of them would make a line too long to read back.
std::optional<std::string> FormatSettingsFile(const std::vector<SettingsEntry>& entries);

bool SameValueName(std::string_view l, std::string_view r);

}  // namespace dimwell::linux_platform
