// The settings file ($XDG_CONFIG_HOME/dimwell/settings): one value a line, plain text.
//
//   # Dimwell settings          comment; empty lines are ignored as well
//   sync=true
//   color=FF8000
//
// A line is "<name>=<data>". The name ends at the first "=" that is not escaped and holds no
// blank. Name and data take the escapes "\\", "\=", "\n", "\r", "\t" and "\xHH" (any byte);
// raw control characters and bytes that are not UTF-8 are not allowed, so every byte string
// round-trips and the file stays readable text. One carriage return before the line end is
// tolerated (a file edited on Windows). Value names compare ignoring ASCII case.
//
// Earlier versions wrote each line with a type marker, "<type> <name>=<data>" (types "sz",
// "expand_sz", "dword", "qword", "binary", "multi_sz", "other"; a number within 32 or 64 bits).
// Such lines are still read, with their kind of type in SettingsEntry::old, so that a store can
// take them as those versions did and write them anew in the plain form.
//
// A damaged line (unknown type, bad escape, number out of range, raw junk, a repeated name, a line
// longer than kMaxSettingsLineBytes) is reported and treated as absent; every other line is kept.
// A line of any length is only scanned for its end, never held beyond kMaxSettingsLineBytes, so the
// lines after it are read. The reader holds at most kMaxSettingsFileBytes of lines and scans at
// most kMaxSettingsScanBytes; whatever lies beyond is reported once and not read.
//
// Nothing is lost by a change: PlanSettingsChanges keeps every line it does not change as it stands
// in the file (comments, damaged and overlong lines, and the unread rest), and only replaces or
// removes the lines of the values it changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dimwell::linux_platform {

// Far above anything the program stores (a device key is a few hundred bytes), low enough that a
// file of junk cannot make the program hold much of it.
inline constexpr size_t kMaxSettingsLineBytes = 16 * 1024;
inline constexpr size_t kMaxSettingsFileBytes = 1024 * 1024;
// How far the reader looks for lines at all (through overlong lines it does not hold).
inline constexpr uint64_t kMaxSettingsScanBytes = 64 * 1024 * 1024;

// The type marker of a line of the earlier form: none (a plain line), a text type ("sz",
// "expand_sz") or another.
enum class OldType { None, Text, Other };

struct SettingsEntry {
  std::string name;
  std::string text;  // the data as written (a number's decimal digits)
  OldType old = OldType::None;
};

struct SettingsDamage {
  size_t line = 0;     // 1-based
  std::string reason;  // short English text
  std::string raw;     // the line as it stands (cut to kMaxSettingsLineBytes)
};

// One line as it stands in the file.
struct SettingsLine {
  uint64_t offset = 0;
  uint64_t length = 0;   // with its "\n" when it has one (the last line may not)
  bool newline = false;  // ends with "\n"
  // The value the line names: a good line, or a line naming a value again.
  std::optional<std::string> name;
};

struct SettingsFileContent {
  std::vector<SettingsEntry> entries;  // in file order
  std::vector<SettingsDamage> damage;
  std::vector<SettingsLine> lines;  // every line looked at, in file order
  uint64_t readEnd = 0;             // bytes looked at
  bool unreadRest = false;          // the file goes on after readEnd (beyond the limits)
};

// Reads a settings file handed over in pieces of any size.
class SettingsFileReader {
 public:
  // False once the reader wants no more bytes (beyond its limits).
  bool Feed(std::string_view bytes);
  SettingsFileContent Finish();

 private:
  void EndLine(bool newline);
  void StopReading();

  SettingsFileContent content_;
  std::string line_;         // the current line, up to kMaxSettingsLineBytes + 1 bytes
  uint64_t lineLength_ = 0;  // the current line's whole length so far
  uint64_t scanned_ = 0;     // bytes fed
  size_t held_ = 0;          // bytes of lines held
  size_t lineNumber_ = 0;
  bool stopped_ = false;
};

SettingsFileContent ParseSettingsFile(std::string_view text);

// A piece of a rewritten file: `text`, or (with `copy`) the old file's bytes from `offset` on,
// `length` of them (kToTheEnd: all that follow).
struct SettingsPiece {
  static constexpr uint64_t kToTheEnd = UINT64_MAX;
  bool copy = false;
  uint64_t offset = 0;
  uint64_t length = 0;
  std::string text{};
};

// One value to set (`text`) or remove (nullopt), written as a plain line.
struct SettingsChange {
  std::string name;
  std::optional<std::string> text;
};

// The file `content` was read from with `changes` made, as pieces: every other line stays as it
// stands, the first line of a changed value is replaced (a new value goes after the lines read),
// its repeats are dropped. Empty: nothing to change. nullopt when a new line would be too long to
// read back.
std::optional<std::vector<SettingsPiece>> PlanSettingsChanges(
    const SettingsFileContent& content, const std::vector<SettingsChange>& changes);
// The same for one value.
std::optional<std::vector<SettingsPiece>> PlanSettingsChange(
    const SettingsFileContent& content, std::string_view name,
    const std::optional<std::string>& text);

// Applies `pieces` to `old` (the whole old file).
std::string ApplySettingsPieces(const std::vector<SettingsPiece>& pieces, std::string_view old);

// The file holding `entries`; nullopt when one of them would make a line too long to read back.
std::optional<std::string> FormatSettingsFile(const std::vector<SettingsEntry>& entries);

bool SameValueName(std::string_view l, std::string_view r);

}  // namespace dimwell::linux_platform
