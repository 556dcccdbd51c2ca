// The settings file of the Linux program, as it may be found on disk: any bytes. Every line is
// either taken as a value or reported as damaged, never both; the values taken are named once
// each; and writing them out gives a file that reads back as exactly those values, in the plain
// form, with no damage, so that the rewrite after a damaged file keeps every good value.
//
// The same file handed over in pieces of any size reads the same; and a change of one value keeps
// every other line byte for byte: the changed file reads back with that value changed, every other
// value as it was, and the same damage apart from the changed value's own repeats.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/system/settings_file.h"
#include "support/fuzz_check.h"

namespace dimwell::fuzz {
namespace {

using linux_platform::ApplySettingsPieces;
using linux_platform::FormatSettingsFile;
using linux_platform::ParseSettingsFile;
using linux_platform::PlanSettingsChange;
using linux_platform::SameValueName;
using linux_platform::SettingsFileContent;
using linux_platform::SettingsFileReader;

bool SameEntries(const SettingsFileContent& a, const SettingsFileContent& b) {
  if (a.entries.size() != b.entries.size()) return false;
  for (size_t i = 0; i < a.entries.size(); ++i) {
    const auto& l = a.entries[i];
    const auto& r = b.entries[i];
    if (l.name != r.name || l.text != r.text || l.old != r.old) return false;
  }
  return true;
}

// A file written anew holds every value in the plain form: the same names and data, none of the
// earlier form's type markers.
bool SameValuesWrittenPlain(const std::vector<linux_platform::SettingsEntry>& read,
                            const SettingsFileContent& written) {
  if (read.size() != written.entries.size()) return false;
  for (size_t i = 0; i < read.size(); ++i) {
    const auto& l = read[i];
    const auto& r = written.entries[i];
    if (l.name != r.name || l.text != r.text || r.old != linux_platform::OldType::None)
      return false;
  }
  return true;
}

bool SameEntry(const dimwell::linux_platform::SettingsEntry& l,
               const dimwell::linux_platform::SettingsEntry& r) {
  return l.name == r.name && l.text == r.text && l.old == r.old;
}

// Reads `text` in pieces whose sizes come from `seed`.
SettingsFileContent ReadInPieces(std::string_view text, uint8_t seed) {
  SettingsFileReader reader;
  size_t step = seed % 7 + 1;
  while (!text.empty()) {
    const size_t take = std::min(step, text.size());
    if (!reader.Feed(text.substr(0, take))) break;
    text.remove_prefix(take);
    step = step * 3 % 17 + 1;
  }
  return reader.Finish();
}

void CheckChange(const SettingsFileContent& content, std::string_view text, uint8_t selector) {
  // The value changed: one the file names (or a new one), set or removed.
  std::string name = "new";
  if (!content.entries.empty() && selector % 3 != 0)
    name = content.entries[selector % content.entries.size()].name;
  std::optional<std::string> value;
  if (selector % 2 == 0) value = "v\n=";
  const auto pieces = PlanSettingsChange(content, name, value);
  FUZZ_CHECK(pieces.has_value());
  const std::string changed = ApplySettingsPieces(*pieces, text);
  if (pieces->empty()) {
    FUZZ_CHECK(!value);
    return;
  }
  const SettingsFileContent reread = ParseSettingsFile(changed);
  if (content.unreadRest || reread.unreadRest) return;  // the limits cut both differently
  size_t kept = 0;
  for (const auto& entry : content.entries) {
    if (SameValueName(entry.name, name)) continue;
    const auto found = std::find_if(reread.entries.begin(), reread.entries.end(),
                                    [&](const auto& e) { return SameEntry(e, entry); });
    FUZZ_CHECK(found != reread.entries.end());
    ++kept;
  }
  const auto mine = std::find_if(reread.entries.begin(), reread.entries.end(),
                                 [&](const auto& e) { return SameValueName(e.name, name); });
  FUZZ_CHECK((mine != reread.entries.end()) == value.has_value());
  if (value)
    FUZZ_CHECK(mine->text == *value && mine->name == name &&
               mine->old == linux_platform::OldType::None);
  FUZZ_CHECK(reread.entries.size() == kept + (value ? 1 : 0));
  const auto notRepeat = [&](const dimwell::linux_platform::SettingsDamage& d) {
    return d.reason != "the value is named again";
  };
  FUZZ_CHECK(std::count_if(reread.damage.begin(), reread.damage.end(), notRepeat) ==
             std::count_if(content.damage.begin(), content.damage.end(), notRepeat));
}

}  // namespace
}  // namespace dimwell::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dimwell::fuzz;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const SettingsFileContent content = ParseSettingsFile(text);
  const uint8_t seed = size > 0 ? data[0] : 0;
  const SettingsFileContent inPieces = ReadInPieces(text, seed);
  FUZZ_CHECK(SameEntries(content, inPieces) && content.damage.size() == inPieces.damage.size() &&
             content.readEnd == inPieces.readEnd);
  CheckChange(content, text, seed);

  const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  FUZZ_CHECK(content.entries.size() + content.damage.size() <= lines);
  size_t previous = 0;
  for (const auto& damage : content.damage) {
    FUZZ_CHECK(damage.line > previous && damage.line <= lines);
    FUZZ_CHECK(!damage.reason.empty());
    FUZZ_CHECK(damage.raw.size() <= dimwell::linux_platform::kMaxSettingsLineBytes);
    previous = damage.line;
  }
  for (size_t i = 0; i < content.entries.size(); ++i) {
    for (size_t j = i + 1; j < content.entries.size(); ++j)
      FUZZ_CHECK(!SameValueName(content.entries[i].name, content.entries[j].name));
  }

  // Writing a value never makes its line longer than the line it was read from, so only the
  // file's header can push a file of the largest size over the limit.
  const std::optional<std::string> file = FormatSettingsFile(content.entries);
  if (!file) {
    FUZZ_CHECK(size > dimwell::linux_platform::kMaxSettingsFileBytes / 2);
    return 0;
  }
  const SettingsFileContent reread = ParseSettingsFile(*file);
  FUZZ_CHECK(reread.damage.empty());
  FUZZ_CHECK(SameValuesWrittenPlain(content.entries, reread));
  FUZZ_CHECK(FormatSettingsFile(reread.entries) == file);
  return 0;
}
