/*
 * Checks the text format of the settings file in both directions. ParseSettingsFile turns text
 * into entries and a list of damaged lines, and FormatSettingsFile turns entries into text or
 * refuses. A bad line costs only itself, and its number is recorded. The two must stay each
 * other's inverse: what is formatted has to parse without damage into the same names and data,
 * which is why both keep to the same line limit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/linux/system/settings_file.h"

namespace dimwell::linux_platform {
namespace {

// Plain lines, and lines of the earlier form with their type markers.
TEST(SettingsFile, ReadsPlainLinesAndEveryEarlierTypeAndKeepsEmptyTextPresent) {
  // The comment and the blank line give neither an entry nor a damage, so 14 lines become 12
  // entries. A blank after the "=" is data, so "font=Trebuchet MS" is a plain line and not one
  // with a type. Both numbers are the largest their types hold.
  const SettingsFileContent content = ParseSettingsFile(
      "# comment\n"
      "\n"
      "step=20\n"
      "hide=\n"
      "font=Trebuchet MS\n"
      "sz sync=\n"
      "sz color=FF8000\n"
      "expand_sz path=%HOME%\\\\x\n"
      "dword level=4294967295\n"
      "qword big=18446744073709551615\n"
      "binary blob=\\x00\\x01\n"
      "multi_sz list=a\\x00b\n"
      "other odd=whatever\n"
      "sz actmon=DISPLAY\\\\DEL41A8\\\\5&1c=x\n");
  EXPECT_TRUE(content.damage.empty());
  // Both sz and expand_sz become Text, and "%HOME%" is not expanded. The remaining markers become
  // Other but still keep their decoded data.
  const std::vector<SettingsEntry> expected = {
      {"step", "20", OldType::None},
      {"hide", "", OldType::None},
      {"font", "Trebuchet MS", OldType::None},
      {"sync", "", OldType::Text},
      {"color", "FF8000", OldType::Text},
      {"path", "%HOME%\\x", OldType::Text},
      {"level", "4294967295", OldType::Other},
      {"big", "18446744073709551615", OldType::Other},
      {"blob", std::string("\0\1", 2), OldType::Other},
      {"list", std::string("a\0b", 3), OldType::Other},
      {"odd", "whatever", OldType::Other},
      {"actmon", "DISPLAY\\DEL41A8\\5&1c=x", OldType::Text},
  };
  // A wrong count ends the test here, before the loop could index past the end.
  ASSERT_EQ(content.entries.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(content.entries[i].name, expected[i].name);
    EXPECT_EQ(content.entries[i].text, expected[i].text);
    EXPECT_EQ(content.entries[i].old, expected[i].old);
  }
}

TEST(SettingsFile, DamagedLineIsDroppedAndTheOthersKept) {
  struct Case {
    const char* label;
    std::string line;
  };
  // Several rows lie just past a limit: 4294967296 is 2^32, ED A0 80 would be U+D800, F4 90 80 80
  // would be U+110000, and C0 AF spells "/" in two bytes where one is enough. Strings with a NUL
  // inside give their length, or they would end there.
  const std::vector<Case> cases = {
      {"no name", "=FF0000"},
      {"no name in the earlier form", "sz =FF0000"},
      {"no name of another type in the earlier form", "dword =7"},
      {"a plain line without equals sign", "color"},
      {"a plain line with a bad escape", "color=\\q"},
      {"unknown type", "text color=FF0000"},
      {"type in other case", "SZ color=FF0000"},
      {"no equals sign", "sz color"},
      {"escaped equals sign only", "sz color\\=FF0000"},
      {"unknown escape", "sz color=\\q"},
      {"escape at the end", "sz color=FF\\"},
      {"short hex escape", "sz color=\\x4"},
      {"bad hex escape", "sz color=\\xG0"},
      {"raw control byte", std::string("sz color=F\0F", 12)},
      {"raw tab", "sz color=\tFF"},
      {"raw delete", "sz color=\x7F"},
      {"lone continuation byte", "sz color=\x80"},
      {"overlong UTF-8", "sz color=\xC0\xAF"},
      {"UTF-8 surrogate", "sz color=\xED\xA0\x80"},
      {"beyond U+10FFFF", "sz color=\xF4\x90\x80\x80"},
      {"cut UTF-8 sequence", "sz color=\xD0"},
      {"dword too big", "dword color=4294967296"},
      {"dword signed", "dword color=-1"},
      {"dword empty", "dword color="},
      {"dword with blank", "dword color= 1"},
      {"qword too big", "qword color=18446744073709551616"},
      {"line too long", "sz color=" + std::string(kMaxSettingsLineBytes, 'A')},
      {"binary junk", std::string("\x7F"
                                  "ELF\x02\x01\x01\0\0\0",
                                  10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const SettingsFileContent content = ParseSettingsFile("sz sync=\n" + c.line + "\nsz step=10\n");
    ASSERT_EQ(content.damage.size(), 1u);
    EXPECT_EQ(content.damage[0].line, 2u);
    ASSERT_EQ(content.entries.size(), 2u);
    EXPECT_EQ(content.entries[0].name, "sync");
    EXPECT_EQ(content.entries[1].name, "step");
    EXPECT_EQ(content.entries[1].text, "10");
  }
}

TEST(SettingsFile, ValueNamedAgainKeepsTheFirst) {
  // The names differ only in case and so are the same value. The second line is recorded as damage
  // and not silently dropped.
  const SettingsFileContent content = ParseSettingsFile("sz step=10\nsz STEP=20\n");
  ASSERT_EQ(content.entries.size(), 1u);
  EXPECT_EQ(content.entries[0].text, "10");
  ASSERT_EQ(content.damage.size(), 1u);
  EXPECT_EQ(content.damage[0].line, 2u);
}

TEST(SettingsFile, WindowsLineEndsAndAMissingLastNewlineAreRead) {
  const SettingsFileContent content = ParseSettingsFile("sz a=1\r\nsz b=2");
  EXPECT_TRUE(content.damage.empty());
  ASSERT_EQ(content.entries.size(), 2u);
  EXPECT_EQ(content.entries[0].text, "1");
  EXPECT_EQ(content.entries[1].text, "2");
}

TEST(SettingsFile, TheRestOfATooLongFileIsOneDamage) {
  std::string file = "sz a=1\n";
  // Each round adds 111 bytes until the text is just over the limit, so the line for "b" lies
  // wholly beyond it. However many lines are cut off, they count as one damage.
  while (file.size() <= kMaxSettingsFileBytes)
    file += "# padding " + std::string(100, 'x') + "\n";
  file += "sz b=2\n";
  const SettingsFileContent content = ParseSettingsFile(file);
  ASSERT_EQ(content.entries.size(), 1u);
  EXPECT_EQ(content.entries[0].name, "a");
  EXPECT_EQ(content.damage.size(), 1u);
}

TEST(SettingsFile, EveryByteRoundTripsInNamesAndData) {
  std::string allBytes;
  for (int b = 0; b < 256; ++b)
    allBytes += static_cast<char>(b);
  // Names are as free as data, so a name may hold "=", be a single blank or begin with "#".
  // Unescaped, these would end the name early or turn the line into a comment.
  const std::vector<SettingsEntry> entries = {
      {allBytes, allBytes},
      {"=name=", "=a\\b\n\r\t"},
      {" ", ""},
      {"\xD0\xA8rift \xE2\x82\xAC", "\xF0\x9F\x98\x80"},
      {"blank", "a b = c"},
      {"odd", std::string("\0\xFF", 2)},
      {"# not a comment", "#"},
  };
  const std::optional<std::string> file = FormatSettingsFile(entries);
  ASSERT_TRUE(file);
  // The file is text: no raw control byte but the line ends.
  for (const char c : *file) {
    // Where char is signed, bytes from 0x80 up are negative and would fail the comparison without
    // the cast.
    EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << int(c);
  }
  const SettingsFileContent content = ParseSettingsFile(*file);
  EXPECT_TRUE(content.damage.empty());
  ASSERT_EQ(content.entries.size(), entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(content.entries[i].name, entries[i].name);
    EXPECT_EQ(content.entries[i].text, entries[i].text);
    // Formatting writes the plain form only, so no name may read back as if a type marker stood
    // before it.
    EXPECT_EQ(content.entries[i].old, OldType::None);
  }
}

TEST(SettingsFile, RefusesAValueItCouldNotReadBack) {
  // "v=" takes two bytes, so this value makes a line of exactly the limit, and one more "A" is too
  // much.
  const std::string justFits(kMaxSettingsLineBytes - std::string("v=").size(), 'A');
  EXPECT_TRUE(FormatSettingsFile({{"v", justFits}}));
  EXPECT_FALSE(FormatSettingsFile({{"v", justFits + "A"}}));
  // Escapes count: one control byte takes four.
  EXPECT_FALSE(FormatSettingsFile({{"v", std::string(kMaxSettingsLineBytes / 4, '\x01')}}));
}

TEST(SettingsFile, ValueNamesIgnoreAsciiCaseOnly) {
  EXPECT_TRUE(SameValueName("ActMon", "actmon"));
  EXPECT_FALSE(SameValueName("actmon", "actmo"));
  // These are the UTF-8 bytes of a Cyrillic capital letter and its small form, which remain two
  // different names.
  EXPECT_FALSE(SameValueName("\xD0\xA8", "\xD1\x88"));  // only ASCII letters are folded
}

}  // namespace
}  // namespace dimwell::linux_platform
