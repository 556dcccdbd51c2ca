/*
 * Checks the translation between an autostart command and the text of a desktop entry, in both
 * directions. AutostartEntry() turns a command into the file's text, and AutostartCommand() reads
 * such a text back into a command with each argument in quotes. The first test feeds the output of
 * one into the other; the other two cover what each refuses and which Exec lines are understood.
 * No files are touched: everything is passed as strings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/linux/system/desktop_entry.h"

namespace dimwell::linux_platform {
namespace {

TEST(AutostartEntry, QuotedPathRoundTripsThroughTheExecLine) {
  struct Case {
    const char* path;
    const char* execLine;  // as it stands in the file
  };
  // Two layers of escaping meet here, on top of that of the C++ literals. Within quotes a
  // backslash becomes two, and the file's string escaping doubles both, so one in the path is four
  // in the file; "$" and "`" get two backslashes before them. A newline needs just the string
  // layer, and "%" is doubled because a single one starts a field code.
  const std::vector<Case> cases = {
      {"/opt/dimwell/dimwell", "Exec=\"/opt/dimwell/dimwell\""},
      {"/home/me/my tools/dimwell", "Exec=\"/home/me/my tools/dimwell\""},
      {"/tmp/$HOME`x`/dimwell", "Exec=\"/tmp/\\\\$HOME\\\\`x\\\\`/dimwell\""},
      {"/tmp/back\\slash", "Exec=\"/tmp/back\\\\\\\\slash\""},
      {"/tmp/100%/dimwell", "Exec=\"/tmp/100%%/dimwell\""},
      {"/tmp/new\nline", "Exec=\"/tmp/new\\nline\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string command = std::string("\"") + c.path + "\"";
    const std::optional<std::string> entry = AutostartEntry(command);
    ASSERT_TRUE(entry);
    // The newlines on both sides make the match cover the whole line, so extra text after the
    // closing quote would fail.
    EXPECT_NE(entry->find(std::string("\n") + c.execLine + "\n"), std::string::npos) << *entry;
    EXPECT_NE(entry->find("[Desktop Entry]\n"), std::string::npos);
    EXPECT_NE(entry->find("\nType=Application\n"), std::string::npos);
    EXPECT_EQ(AutostartCommand(*entry), command);
  }
}

// Refused in turn: nothing, an empty path, no quotes, an open quote, an argument after the path,
// and a quote inside it.
TEST(AutostartEntry, OnlyOneQuotedPathIsWritten) {
  for (const char* command :
       {"", "\"\"", "/opt/dimwell", "\"/opt/dimwell", "\"/a\" --demo", "\"/a\"b\""}) {
    SCOPED_TRACE(command);
    EXPECT_FALSE(AutostartEntry(command));
  }
}

TEST(AutostartCommand, ReadsTheExecLineOfTheDesktopEntryGroup) {
  struct Case {
    const char* label;
    const char* file;
    std::optional<std::string> command;
  };
  // A nullopt means the file starts nothing, whether the Exec line is missing, empty, malformed or
  // switched off by Hidden=true. In "bad quoted escape" the file holds two backslashes: the string
  // layer accepts them and leaves "\q", which the quoting layer then rejects.
  const std::vector<Case> cases = {
      {"unquoted", "[Desktop Entry]\nExec=/usr/bin/dimwell\n", "\"/usr/bin/dimwell\""},
      {"with arguments", "[Desktop Entry]\nExec=dimwell --demo \"a b\"\n",
       "\"dimwell\" \"--demo\" \"a b\""},
      {"other group first", "[Other]\nExec=/x\n[Desktop Entry]\nExec=/y\n", "\"/y\""},
      {"other group after", "[Desktop Entry]\nExec=/y\n[Desktop Action New]\nExec=/x\n", "\"/y\""},
      {"no group", "Exec=/x\n", std::nullopt},
      {"no Exec", "[Desktop Entry]\nName=Dimwell\n", std::nullopt},
      {"empty Exec", "[Desktop Entry]\nExec=\n", std::nullopt},
      {"hidden", "[Desktop Entry]\nExec=/x\nHidden=true\n", std::nullopt},
      {"not hidden", "[Desktop Entry]\nExec=/x\nHidden=false\n", "\"/x\""},
      {"open quote", "[Desktop Entry]\nExec=\"/x\n", std::nullopt},
      {"bad string escape", "[Desktop Entry]\nExec=/x\\q\n", std::nullopt},
      {"bad quoted escape", "[Desktop Entry]\nExec=\"/x\\\\q\"\n", std::nullopt},
      {"lone % in quotes", "[Desktop Entry]\nExec=\"/x%\"\n", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(AutostartCommand(c.file), c.command);
  }
}

}  // namespace
}  // namespace dimwell::linux_platform
