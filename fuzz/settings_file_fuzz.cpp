// The settings file of the Linux program, as it may be found on disk: any bytes. Every line is
// either taken as a value or reported as damaged, never both; the values taken are named once
// each; and writing them out gives a file that reads back as exactly those values with no damage,
// so that the rewrite after a damaged file keeps every good value.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/linux/system/settings_file.h"
#include "support/fuzz_check.h"

namespace dimwell::fuzz {
namespace {

using linux_platform::FormatSettingsFile;
using linux_platform::ParseSettingsFile;
using linux_platform::SameValueName;
using linux_platform::SettingsFileContent;

bool SameEntries(const SettingsFileContent& a, const SettingsFileContent& b) {
  if (a.entries.size() != b.entries.size()) return false;
  for (size_t i = 0; i < a.entries.size(); ++i) {
    const auto& l = a.entries[i];
    const auto& r = b.entries[i];
    if (l.name != r.name || l.value.type != r.value.type || l.value.text != r.value.text ||
        l.value.number != r.value.number) {
      return false;
    }
  }
  return true;
}

}  // namespace
}  // namespace dimwell::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dimwell::fuzz;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const SettingsFileContent content = ParseSettingsFile(text);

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
  FUZZ_CHECK(SameEntries(content, reread));
  FUZZ_CHECK(FormatSettingsFile(reread.entries) == file);
  return 0;
}
