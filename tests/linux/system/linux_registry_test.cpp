/*
 * Drives LinuxRegistry, which answers registry calls from two files under a config directory: the
 * settings key from a settings file and the Run key from an autostart entry. The tests mostly
 * write through one key, then open another to read the result, and also compare or plant the raw
 * text of the files. Damaged lines show up as messages gathered by the fixture. One test forks
 * writers and kills them in the middle of their work, and the last ones cover a missing config
 * directory and how the directory is chosen from the environment.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <iostream>
#include <random>

#include <filesystem>
#include <string>
#include <vector>

#include "linux/support/temp_dir.h"
#include "platform/linux/system/linux_registry.h"
#include "settings/settings_store.h"

namespace dimwell::linux_platform {
namespace {

using platform::RegistryAccess;
using platform::RegistryValue;
using testing::ScopedEnv;
using testing::TempDir;

// GoogleTest builds a new fixture for each test, so each starts with an empty config directory and
// no reports.
class LinuxRegistryTest : public ::testing::Test {
 protected:
  // The callback captures the fixture, so a second registry made here reports into the same list
  // and must not outlive the fixture.
  LinuxRegistry MakeRegistry() {
    return LinuxRegistry(dir.Root(), [this](const std::string& text) { reports.push_back(text); });
  }
  // Each call opens a new key; a null result means that the key was refused.
  std::unique_ptr<platform::RegistryKey> Open(std::string_view path, RegistryAccess access,
                                              bool create = false) {
    return registry.OpenKey(path, access, create);
  }
  std::string SettingsText() const { return TempDir::Read(registry.SettingsFile()); }

  TempDir dir;
  std::vector<std::string> reports;
  // Declared last because its initializer uses `dir` and its callback writes to `reports`; both
  // must be built before it and destroyed after it.
  LinuxRegistry registry = MakeRegistry();
};

TEST_F(LinuxRegistryTest, SettingsKeyIsTheFileUnderTheConfigDirectory) {
  EXPECT_EQ(registry.SettingsFile(), dir.Root() / "dimwell/settings");
  EXPECT_FALSE(registry.KeyExists(kSettingsKey, RegistryAccess::Read));
  EXPECT_FALSE(Open(kSettingsKey, RegistryAccess::Read));
  EXPECT_FALSE(Open(kSettingsKey, RegistryAccess::Write));
  // Asking for the key, or opening it without `create`, must not bring the file into being, even
  // with write access.
  EXPECT_FALSE(std::filesystem::exists(registry.SettingsFile()));

  ASSERT_TRUE(Open(kSettingsKey, RegistryAccess::Write, true));
  EXPECT_TRUE(registry.KeyExists(kSettingsKey, RegistryAccess::Read));
  // Key paths are matched without regard to case, as in the Windows registry.
  EXPECT_TRUE(registry.KeyExists("\\software\\DIMWELL", RegistryAccess::Read));
  EXPECT_TRUE(Open("\\Software\\Dimwell", RegistryAccess::Read));
}

TEST_F(LinuxRegistryTest, ValuesRoundTripAndAnEmptyFlagStaysPresent) {
  auto writer = Open(kSettingsKey, RegistryAccess::Write, true);
  ASSERT_TRUE(writer);
  // For a flag the presence of the value is the information, so an empty text has to be stored and
  // not taken for a deletion.
  EXPECT_TRUE(writer->WriteText(kSyncValue, ""));
  EXPECT_TRUE(writer->WriteText(kColorValue, "FF8000"));
  // The backslashes, the "=" and the newline all have a meaning in the file's "sz name=value"
  // lines, so this value survives only if it is escaped on writing and unescaped on reading.
  EXPECT_TRUE(writer->WriteText(kActMonValue, "DISPLAY\\DEL41A8\\5&1c2d=\n"));
  EXPECT_TRUE(writer->WriteText("COLOR", "00FF00"));  // the same value, in other case

  auto reader = Open(kSettingsKey, RegistryAccess::Read);
  ASSERT_TRUE(reader);
  EXPECT_TRUE(reader->ValueExists(kSyncValue));
  EXPECT_EQ(reader->Read(kSyncValue)->text, "");
  EXPECT_FALSE(reader->ValueExists(kTrackValue));
  EXPECT_FALSE(reader->Read(kTrackValue));
  const auto color = reader->Read("Color");
  ASSERT_TRUE(color);
  EXPECT_EQ(color->type, RegistryValue::Type::Text);
  EXPECT_EQ(color->text, "00FF00");
  EXPECT_EQ(reader->Read(kActMonValue)->text, "DISPLAY\\DEL41A8\\5&1c2d=\n");

  EXPECT_TRUE(writer->DeleteValue(kSyncValue));
  EXPECT_TRUE(writer->DeleteValue(kTrackValue));  // absent either way
  auto again = Open(kSettingsKey, RegistryAccess::Read);
  EXPECT_FALSE(again->ValueExists(kSyncValue));
  EXPECT_TRUE(again->ValueExists(kColorValue));
  EXPECT_TRUE(reports.empty());
}

TEST_F(LinuxRegistryTest, KeysKeepToTheirAccess) {
  auto writer = Open(kSettingsKey, RegistryAccess::Write, true);
  ASSERT_TRUE(writer->WriteText(kHideValue, ""));
  // The value is there, but a key opened for writing answers as if it were not: write access does
  // not include reading.
  EXPECT_FALSE(writer->ValueExists(kHideValue));
  EXPECT_FALSE(writer->Read(kHideValue));

  auto reader = Open(kSettingsKey, RegistryAccess::Read);
  EXPECT_FALSE(reader->WriteText(kModelValue, ""));
  EXPECT_FALSE(reader->DeleteValue(kHideValue));
  // Fresh keys show that the refused calls had no effect: the value is still there and the refused
  // one was not added.
  EXPECT_TRUE(Open(kSettingsKey, RegistryAccess::Read)->ValueExists(kHideValue));
  EXPECT_FALSE(Open(kSettingsKey, RegistryAccess::Read)->ValueExists(kModelValue));
}

TEST_F(LinuxRegistryTest, NonTextValueReadsWithItsType) {
  // The file is planted directly, since the tests' keys write text values and a "dword" line has
  // to come from elsewhere.
  TempDir::Write(registry.SettingsFile(), "dword step=7\nsz font=Arial\n");
  auto reader = Open(kSettingsKey, RegistryAccess::Read);
  const auto step = reader->Read(kStepValue);
  ASSERT_TRUE(step);
  EXPECT_EQ(step->type, RegistryValue::Type::DWord);
  EXPECT_EQ(step->number, 7u);
  // A change keeps it as it was.
  ASSERT_TRUE(Open(kSettingsKey, RegistryAccess::Write)->WriteText(kFontValue, "Tahoma"));
  EXPECT_EQ(Open(kSettingsKey, RegistryAccess::Read)->Read(kStepValue)->type,
            RegistryValue::Type::DWord);
}

TEST_F(LinuxRegistryTest, DamagedLinesAreReportedOnceAndKeptByTheNextWrite) {
  TempDir::Write(registry.SettingsFile(),
                 "sz sync=\n"
                 "sz color=\\q\n"
                 "\x01\x02\xFF junk\n"
                 "sz step=10\n");
  for (int open = 0; open < 2; ++open) {
    auto reader = Open(kSettingsKey, RegistryAccess::Read);
    ASSERT_TRUE(reader);
    EXPECT_TRUE(reader->ValueExists(kSyncValue));
    EXPECT_FALSE(reader->ValueExists(kColorValue));
    EXPECT_EQ(reader->Read(kStepValue)->text, "10");
  }
  // Two damaged lines read in two openings give two reports, not four.
  ASSERT_EQ(reports.size(), 2u);
  // rfind() with position 0 can match only at the start, so this tests the prefix.
  EXPECT_EQ(reports[0].rfind("] ERROR!  The settings file ", 0), 0u);
  EXPECT_NE(reports[0].find(" line 2 "), std::string::npos) << reports[0];
  EXPECT_NE(reports[1].find(" line 3 "), std::string::npos) << reports[1];

  // Deleting a value that is not there changes nothing; a change keeps the damaged lines as they
  // stand, in their places.
  const std::string before = SettingsText();
  ASSERT_TRUE(Open(kSettingsKey, RegistryAccess::Write)->DeleteValue(kTrackValue));
  EXPECT_EQ(SettingsText(), before);
  ASSERT_TRUE(Open(kSettingsKey, RegistryAccess::Write)->WriteText(kStepValue, "20"));
  // Only the "step" line differs from the planted text. The damaged lines keep their bytes and
  // places, so a value this program cannot read is not lost by a change to another.
  EXPECT_EQ(SettingsText(), "sz sync=\nsz color=\\q\n\x01\x02\xFF junk\nsz step=20\n");
  auto reader = Open(kSettingsKey, RegistryAccess::Read);
  EXPECT_TRUE(reader->ValueExists(kSyncValue));
  EXPECT_EQ(reader->Read(kStepValue)->text, "20");
  // The rewrite and the openings since then did not report the same damage again.
  EXPECT_EQ(reports.size(), 2u);
}

TEST_F(LinuxRegistryTest, AnotherInstancesWriteIsKept) {
  LinuxRegistry other = MakeRegistry();
  // Both keys are open before either writes. The last write through `mine` must therefore start
  // from the file as it is by then; working from what it held at opening would drop the "step"
  // that `theirs` stored in between.
  auto mine = Open(kSettingsKey, RegistryAccess::Write, true);
  auto theirs = other.OpenKey(kSettingsKey, RegistryAccess::Write, true);
  ASSERT_TRUE(mine->WriteText(kColorValue, "FF0000"));
  ASSERT_TRUE(theirs->WriteText(kStepValue, "20"));
  ASSERT_TRUE(mine->WriteText(kLangValue, "English"));
  auto reader = Open(kSettingsKey, RegistryAccess::Read);
  EXPECT_EQ(reader->Read(kColorValue)->text, "FF0000");
  EXPECT_EQ(reader->Read(kStepValue)->text, "20");
  EXPECT_EQ(reader->Read(kLangValue)->text, "English");
  // Replacing the file leaves no temporary file behind.
  EXPECT_EQ(
      std::distance(std::filesystem::directory_iterator(registry.SettingsFile().parent_path()),
                    std::filesystem::directory_iterator()),
      1);
}

// Fault trial: a writer killed at any moment of a change leaves the old file or the new one, never
// an empty or torn one; the temporary files such kills leave are removed at the next opening.
TEST_F(LinuxRegistryTest, AKillDuringAChangeLeavesTheOldOrTheNewFile) {
  // Large enough that a change takes a while, so that kills land inside one.
  const std::string padding = "# " + std::string(256 * 1024, 'p') + "\n";
  const std::string ten = padding + "sz step=10\n";
  const std::string twenty = padding + "sz step=20\n";
  TempDir::Write(registry.SettingsFile(), ten);
  const std::filesystem::path folder = registry.SettingsFile().parent_path();
  constexpr int kKills = 60;
  // The fixed seed repeats the same delays in each run, though where a kill lands still depends on
  // scheduling.
  std::mt19937 random(21);
  // In microseconds: from an immediate kill up to 4 ms, so that some land before the first change
  // and others during later ones.
  std::uniform_int_distribution<useconds_t> delay(0, 4000);
  // Counts the folder's entries less the settings file itself, so 3 entries mean 2 temporaries. It
  // relies on the settings file being there, as it is from the planting above.
  const auto temporaries = [&] {
    return std::distance(std::filesystem::directory_iterator(folder),
                         std::filesystem::directory_iterator()) -
           1;
  };
  int torn = 0;
  // Each writer removes what the one killed before it left; counted after every kill.
  std::ptrdiff_t leftByKills = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child's loop has no exit, so it ends by SIGKILL alone. That matters: a child that
    // returned would go on with the parent's tests and run the fixture's destructors, which remove
    // the shared directory.
    if (child == 0) {
      LinuxRegistry writer(dir.Root(), {});
      for (int change = 0;; ++change) {
        // Opening anew for each change also exercises the removal of leftovers, which happens on
        // opening.
        auto key = writer.OpenKey(kSettingsKey, RegistryAccess::Write, true);
        // The alternating values make each write a real change of the file. If the key was
        // refused, the loop just tries again.
        if (key) static_cast<void>(key->WriteText(kStepValue, change % 2 == 0 ? "20" : "10"));
      }
    }
    usleep(delay(random));
    ::kill(child, SIGKILL);
    // The child must be gone before the file is read and the leftovers are counted, or both could
    // still change; the wait also keeps dead children from piling up.
    waitpid(child, nullptr, 0);
    const std::string text = SettingsText();
    // The whole text is compared, padding included, so a file cut short anywhere counts as torn.
    if (text != ten && text != twenty) ++torn;
    leftByKills += temporaries();
  }
  // This opening does the cleaning up that the last count relies on, so it has to come before
  // temporaries() is called again.
  EXPECT_TRUE(Open(kSettingsKey, RegistryAccess::Read));
  std::cout << "kill -9 trial: " << kKills << " kills, " << torn << " torn files, " << leftByKills
            << " temporaries left by the kills, " << temporaries()
            << " left after the next opening\n";
  // The number left by the kills is printed but not checked, as it depends on timing; these two
  // results must hold wherever the kills land.
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(temporaries(), 0);
}

TEST_F(LinuxRegistryTest, AValueTooLongToReadBackIsNotWritten) {
  auto writer = Open(kSettingsKey, RegistryAccess::Write, true);
  ASSERT_TRUE(writer->WriteText(kColorValue, "FF0000"));
  // The text alone is as long as a whole line may be, so with its type and name in front the line
  // is over the limit. The write is refused as a whole, and the color stored before it stays.
  EXPECT_FALSE(writer->WriteText(kActMonValue, std::string(kMaxSettingsLineBytes, 'A')));
  auto reader = Open(kSettingsKey, RegistryAccess::Read);
  EXPECT_FALSE(reader->ValueExists(kActMonValue));
  EXPECT_EQ(reader->Read(kColorValue)->text, "FF0000");
}

TEST_F(LinuxRegistryTest, SettingsThatCannotBeStoredRefuseTheKey) {
  // The settings folder's place is taken by a file.
  TempDir::Write(dir.Root() / "dimwell", "");
  // The folder cannot be created over a file of the same name, so even `create` yields no key, for
  // writing or for reading.
  EXPECT_FALSE(Open(kSettingsKey, RegistryAccess::Write, true));
  EXPECT_FALSE(Open(kSettingsKey, RegistryAccess::Read, true));
  EXPECT_FALSE(registry.KeyExists(kSettingsKey, RegistryAccess::Read));
}

TEST_F(LinuxRegistryTest, RunValueIsTheAutostartEntry) {
  const std::string command = "\"/opt/my tools/dimwell\"";
  // Unlike the settings key, this one exists before there is any file, and it opens for writing
  // without `create`; just the value is absent.
  EXPECT_TRUE(registry.KeyExists(kRunKey, RegistryAccess::Read));
  EXPECT_FALSE(Open(kRunKey, RegistryAccess::Read)->ValueExists(kAutorunValue));

  auto writer = Open(kRunKey, RegistryAccess::Write);
  ASSERT_TRUE(writer);
  ASSERT_TRUE(writer->WriteText(kAutorunValue, command));
  EXPECT_EQ(registry.AutostartFile(), dir.Root() / "autostart/dimwell.desktop");
  EXPECT_NE(TempDir::Read(registry.AutostartFile()).find("\nExec=\"/opt/my tools/dimwell\"\n"),
            std::string::npos);
  EXPECT_FALSE(writer->Read(kAutorunValue));  // opened for writing

  // The key's path and the value's name are both matched without regard to case.
  auto reader = Open("\\software\\microsoft\\windows\\currentversion\\run", RegistryAccess::Read);
  const auto value = reader->Read("DIMWELL");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->type, RegistryValue::Type::Text);
  EXPECT_EQ(value->text, command);
  EXPECT_FALSE(reader->WriteText(kAutorunValue, command));
  EXPECT_FALSE(reader->DeleteValue(kAutorunValue));

  // Only the program's own value is kept there.
  EXPECT_FALSE(writer->WriteText("Other", command));
  // Deleting succeeds when the value is absent afterwards, so a name that cannot be stored here
  // still gives true.
  EXPECT_TRUE(writer->DeleteValue("Other"));
  EXPECT_FALSE(Open(kRunKey, RegistryAccess::Read)->ValueExists("Other"));

  EXPECT_TRUE(writer->DeleteValue(kAutorunValue));
  // The value and the file are one: deleting the value removes the whole entry instead of leaving
  // one without a command.
  EXPECT_FALSE(std::filesystem::exists(registry.AutostartFile()));
  EXPECT_FALSE(Open(kRunKey, RegistryAccess::Read)->ValueExists(kAutorunValue));
  EXPECT_TRUE(writer->DeleteValue(kAutorunValue));  // absent either way
}

TEST_F(LinuxRegistryTest, OtherKeysCannotBeOpened) {
  // A parent of the settings key, a key below it, a sibling and an empty path: the match must be
  // exact, and `create` does not add keys.
  for (const char* path : {"\\SOFTWARE", "\\SOFTWARE\\Dimwell\\Sub", "\\SOFTWARE\\Other", ""}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(registry.KeyExists(path, RegistryAccess::Read));
    EXPECT_FALSE(Open(path, RegistryAccess::Write, true));
    EXPECT_FALSE(Open(path, RegistryAccess::Read));
  }
}

TEST(LinuxRegistry, WithoutAConfigDirectoryNothingOpens) {
  // An empty path stands for having no config directory. Even the Run key, which otherwise exists
  // without a file, is then missing.
  LinuxRegistry registry({}, nullptr);
  for (std::string_view path : {kSettingsKey, kRunKey}) {
    EXPECT_FALSE(registry.KeyExists(path, RegistryAccess::Read));
    EXPECT_FALSE(registry.OpenKey(path, RegistryAccess::Write, true));
  }
}

TEST(LinuxRegistry, UserConfigDirectoryFollowsTheBaseDirectoryRules) {
  struct Case {
    const char* xdg;
    const char* home;
    std::filesystem::path expected;
  };
  // XDG_CONFIG_HOME counts only as an absolute path; when relative, empty or unset it gives way to
  // ".config" under HOME. Without a HOME the result is an empty path, the case of the test above.
  const std::vector<Case> cases = {
      {"/cfg", "/home/me", "/cfg"},
      {"relative/cfg", "/home/me", "/home/me/.config"},
      {"", "/home/me", "/home/me/.config"},
      {nullptr, "/home/me", "/home/me/.config"},
      {nullptr, nullptr, ""},
      {nullptr, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    // Both variables are set or unset in each round, so the result does not depend on the
    // environment the tests run in, which is restored when the round ends.
    ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(LinuxRegistry::UserConfigDirectory(), c.expected);
  }
}

}  // namespace
}  // namespace dimwell::linux_platform
