/*
 * Runs SettingsFileStore on a real temporary folder, saving values as lines of one settings file
 * and autostart as a desktop entry, then reading them back. The fixture's store sends its messages
 * to a list, so tests can check the file's exact text and also how often a problem is reported.
 * Loading goes in two parts, BeforeDiscovery and then AfterDiscovery, into one Settings object.
 * Several tests open a second store on the same folder to act as another instance, and one forks
 * writers and kills them in the middle of their work.
 */
#include "platform/linux/system/settings_file_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "linux/support/temp_dir.h"

namespace dimwell::linux_platform {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

// The quotes belong to the command, since its path holds a blank. The autostart test expects them
// unchanged after "Exec=".
constexpr const char* kCommand = "\"/opt/my tools/dimwell\"";

// GoogleTest builds a new fixture for each test, so folder, store and collected reports start
// empty every time.
class SettingsFileStoreTest : public ::testing::Test {
 protected:
  // Both parts, as start-up reads them.
  Settings LoadAll(SettingsFileStore& from) {
    // One object goes through both calls, so what the first part read is still there after the
    // second.
    Settings settings;
    from.Load(SettingsPart::BeforeDiscovery, settings, report);
    from.Load(SettingsPart::AfterDiscovery, settings, report);
    return settings;
  }
  Settings LoadAll() { return LoadAll(store); }
  // Only the named value is taken from settings. Tests rely on this when they save one field from
  // an object whose other fields are still defaults and expect the other lines to stay.
  bool Save(SettingName name, const Settings& settings) {
    return store.Save(name, settings, report);
  }
  std::string SettingsText() const { return TempDir::Read(store.SettingsFile()); }

  // The order of these members matters: they are built from top to bottom, and store takes its
  // root from dir. They are destroyed in reverse, so the folder outlives the store.
  TempDir dir;
  std::vector<std::string> reports;
  SettingsStore::Report report = [this](const std::string& text) { reports.push_back(text); };
  SettingsFileStore store{dir.Root(), kCommand};
};

TEST_F(SettingsFileStoreTest, NothingStoredGivesTheDefaultsAndWritesNothing) {
  EXPECT_EQ(store.SettingsFile(), dir.Root() / "dimwell/settings");
  const Settings loaded = LoadAll();
  EXPECT_EQ(loaded.step, Settings{}.step);
  EXPECT_EQ(loaded.colorText, Settings{}.colorText);
  EXPECT_EQ(loaded.font, Settings{}.font);
  EXPECT_FALSE(loaded.sync);
  EXPECT_FALSE(std::filesystem::exists(store.SettingsFile()));
  EXPECT_TRUE(reports.empty());
}

TEST_F(SettingsFileStoreTest, ValuesRoundTripAsPlainLines) {
  Settings settings;
  settings.sync = true;
  settings.colorText = "FF8000";
  // Backslashes and the line feed have to be escaped, or the value would not read back from a
  // single line. The "=" can stay, because the first one on the line already ended the name.
  settings.activeScreen = "DISPLAY\\DEL41A8\\5&1c2d=\n";
  settings.step = 20;
  settings.language = "Українська";
  // A new value is added at the end of the file, so the order of this list is the order of the
  // lines expected below. Track was never set, and its default is still written out as
  // "track=false".
  for (SettingName name : {SettingName::Sync, SettingName::Track, SettingName::ColorText,
                           SettingName::ActiveScreen, SettingName::Step, SettingName::Language}) {
    ASSERT_TRUE(Save(name, settings));
  }
  EXPECT_EQ(SettingsText(),
            "# Dimwell settings: one value a line, \"<name>=<data>\". Written by the program;\n"
            "# a line it cannot read is ignored and kept as it is.\n"
            "sync=true\ntrack=false\ncolor=FF8000\nactmon=DISPLAY\\\\DEL41A8\\\\5&1c2d=\\n\n"
            "step=20\nlang=Українська\n");
  const Settings loaded = LoadAll();
  EXPECT_TRUE(loaded.sync);
  EXPECT_FALSE(loaded.track);
  EXPECT_EQ(loaded.colorText, "FF8000");
  EXPECT_EQ(loaded.activeScreen, settings.activeScreen);
  EXPECT_EQ(loaded.step, 20);
  EXPECT_EQ(loaded.language, "Українська");

  // The parser keeps the first of two lines with the same name, so false can only come back if
  // Save changed the existing line and did not add another.
  settings.sync = false;
  ASSERT_TRUE(Save(SettingName::Sync, settings));
  EXPECT_FALSE(LoadAll().sync);
  EXPECT_TRUE(reports.empty());
}

// Hand-edited values: names in any case; a flag or step the store cannot use keeps the default.
TEST_F(SettingsFileStoreTest, ValuesTheProgramCannotUseKeepTheirDefaults) {
  // All six lines are well formed, so none is reported; it is their values that may be of no use.
  // "hide=" leaves its flag off, unlike the earlier form, where a flag with empty data is on.
  TempDir::Write(store.SettingsFile(),
                 "SYNC=true\ntrack=yes\nhide=\nStep=50%\ncolor=not a colour\nfont=arial\n");
  const Settings loaded = LoadAll();
  EXPECT_TRUE(loaded.sync);
  EXPECT_FALSE(loaded.track);
  EXPECT_FALSE(loaded.hideInactive);
  EXPECT_EQ(loaded.step, Settings{}.step);
  EXPECT_EQ(loaded.colorText, "not a colour");  // kept as typed
  EXPECT_EQ(loaded.font, "arial");              // matched to the list by the caller
  EXPECT_TRUE(reports.empty());
}

// A file of an earlier version is read as that version read it, then rewritten once in the plain
// form with nothing lost: comments, damaged lines and values that never counted stay as they
// stand, in their places.
TEST_F(SettingsFileStoreTest, AFileWithTypeMarkersIsReadOnceAndRewrittenPlainWithNothingLost) {
  // In this form a flag is on when its line is there, so both the empty sync and "track=0" mean
  // true. The step has a number type, which never counted, and the junk line has an unknown
  // escape.
  const std::string old =
      "# Dimwell settings: one value a line, \"<type> <name>=<data>\". Written by the program;\n"
      "# a line it cannot read is ignored and kept as it is.\n"
      "sz sync=\n"
      "dword track=0\n"
      "sz color=FF8000\n"
      "dword step=7\n"
      "sz lang=English\n"
      "expand_sz font=Arial\n"
      "sz model=\n"
      "sz junk=\\q\n"
      "sz actmon=DISPLAY\\\\DEL41A8\n"
      "# mine\n";
  TempDir::Write(store.SettingsFile(), old);
  Settings settings;
  // Loading the first part already rewrites lines that belong to the second, such as sync and
  // track. Their flags must become "true" in that step, because a plain "sync=" would later read
  // as off.
  store.Load(SettingsPart::BeforeDiscovery, settings, report);
  EXPECT_TRUE(settings.modelNames);
  EXPECT_EQ(settings.font, "Arial");
  EXPECT_EQ(
      SettingsText(),
      "# Dimwell settings: one value a line, \"<type> <name>=<data>\". Written by the program;\n"
      "# a line it cannot read is ignored and kept as it is.\n"
      "sync=true\n"
      "track=true\n"
      "color=FF8000\n"
      "dword step=7\n"
      "lang=English\n"
      "font=Arial\n"
      "model=true\n"
      "sz junk=\\q\n"
      "actmon=DISPLAY\\\\DEL41A8\n"
      "# mine\n");
  // The step and junk lines still carry their markers. They must not lead to another change of the
  // file when the second part is loaded.
  const std::string rewritten = SettingsText();
  store.Load(SettingsPart::AfterDiscovery, settings, report);
  EXPECT_EQ(SettingsText(), rewritten) << "rewritten once";
  EXPECT_TRUE(settings.sync);
  EXPECT_TRUE(settings.track);  // a flag counts by its presence, whatever its type
  EXPECT_EQ(settings.colorText, "FF8000");
  EXPECT_EQ(settings.step, Settings{}.step);  // a number type never counted for the step
  EXPECT_EQ(settings.language, "English");
  EXPECT_EQ(settings.activeScreen, "DISPLAY\\DEL41A8");
  // Read again from the new form by another instance: the same settings.
  SettingsFileStore next(dir.Root(), kCommand);
  // The settings come from the plain lines alone now, so this shows that the conversion kept their
  // meaning and not only their text.
  const Settings again = LoadAll(next);
  EXPECT_TRUE(again.sync && again.track && again.modelNames);
  EXPECT_FALSE(again.hideInactive);
  EXPECT_EQ(again.colorText, "FF8000");
  EXPECT_EQ(again.font, "Arial");
  EXPECT_EQ(again.language, "English");
  EXPECT_EQ(again.activeScreen, "DISPLAY\\DEL41A8");
  EXPECT_EQ(again.step, Settings{}.step);
  ASSERT_EQ(reports.size(), 2u) << "the damaged line, once per store";
  EXPECT_NE(reports[0].find(" line 10 "), std::string::npos) << reports[0];
}

TEST_F(SettingsFileStoreTest, DamagedLinesAreReportedOnceAndKeptByTheNextWrite) {
  TempDir::Write(store.SettingsFile(),
                 "sync=true\n"
                 "color=\\q\n"
                 "\x01\x02\xFF junk\n"
                 "step=10\n");
  // Two rounds of two parts read the file four times, yet each of the two damaged lines is
  // reported once.
  for (int load = 0; load < 2; ++load) {
    const Settings loaded = LoadAll();
    EXPECT_TRUE(loaded.sync);
    EXPECT_EQ(loaded.colorText, Settings{}.colorText);
    EXPECT_EQ(loaded.step, 10);
  }
  ASSERT_EQ(reports.size(), 2u);
  // A search backwards from position 0 can only match at the start, so a result of 0 means "begins
  // with".
  EXPECT_EQ(reports[0].rfind("] ERROR!  The settings file ", 0), 0u);
  EXPECT_NE(reports[0].find(" line 2 "), std::string::npos) << reports[0];
  EXPECT_NE(reports[1].find(" line 3 "), std::string::npos) << reports[1];

  // Saving what is stored changes nothing; a change keeps the damaged lines in their places.
  Settings settings;
  settings.sync = true;
  const std::string before = SettingsText();
  ASSERT_TRUE(Save(SettingName::Sync, settings));
  EXPECT_EQ(SettingsText(), before);
  settings.step = 20;
  ASSERT_TRUE(Save(SettingName::Step, settings));
  // Only the step's line differs from before. The damaged lines return byte for byte, control
  // characters and invalid UTF-8 included, although neither could be parsed.
  EXPECT_EQ(SettingsText(), "sync=true\ncolor=\\q\n\x01\x02\xFF junk\nstep=20\n");
  EXPECT_EQ(reports.size(), 2u);
}

TEST_F(SettingsFileStoreTest, AnotherInstancesWriteIsKept) {
  // This store is opened before either has written, so neither can know the other's values from
  // its start. Each Save has to read the file again: if the third one wrote from what the first
  // store remembered, step=20 would be lost.
  SettingsFileStore other(dir.Root(), kCommand);
  Settings mine;
  mine.colorText = "FF0000";
  mine.language = "English";
  Settings theirs;
  theirs.step = 20;
  ASSERT_TRUE(Save(SettingName::ColorText, mine));
  ASSERT_TRUE(other.Save(SettingName::Step, theirs, report));
  ASSERT_TRUE(Save(SettingName::Language, mine));
  const Settings loaded = LoadAll();
  EXPECT_EQ(loaded.colorText, "FF0000");
  EXPECT_EQ(loaded.step, 20);
  EXPECT_EQ(loaded.language, "English");
  // Replacing the file leaves no temporary file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(store.SettingsFile().parent_path()),
                          std::filesystem::directory_iterator()),
            1);
}

// Fault trial: a writer killed at any moment of a change leaves the old file or the new one, never
// an empty or torn one; the temporary files such kills leave are removed at the next read.
TEST_F(SettingsFileStoreTest, AKillDuringAChangeLeavesTheOldOrTheNewFile) {
  // Large enough that a change takes a while, so that kills land inside one.
  const std::string padding = "# " + std::string(256 * 1024, 'p') + "\n";
  // The two valid contents differ only in the last line, which stands after the padding. A file
  // cut short at any point therefore equals neither and counts as torn.
  const std::string ten = padding + "step=10\n";
  const std::string twenty = padding + "step=20\n";
  TempDir::Write(store.SettingsFile(), ten);
  const std::filesystem::path folder = store.SettingsFile().parent_path();
  constexpr int kKills = 60;
  // The fixed seed repeats the same delays on every run. They are microseconds, so a writer is
  // killed between 0 and 4 ms after the fork.
  std::mt19937 random(21);
  std::uniform_int_distribution<useconds_t> delay(0, 4000);
  // The settings file itself is taken off the count, which leaves the temporary files.
  const auto temporaries = [&] {
    return std::distance(std::filesystem::directory_iterator(folder),
                         std::filesystem::directory_iterator()) -
           1;
  };
  int torn = 0;
  // Each writer removes what the one killed before it left; counted after every kill.
  std::ptrdiff_t leftByKills = 0;
  // The loop variable hides the function of the same name, so the signal below has to be sent with
  // "::kill".
  for (int kill = 0; kill < kKills; ++kill) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child never leaves this branch; its loop ends only by SIGKILL. If it did return, it
    // would run the rest of the test and the fixture's destructor, and with them clean up the
    // folder the parent still uses.
    if (child == 0) {
      SettingsFileStore writer(dir.Root(), kCommand);
      Settings settings;
      const SettingsStore::Report quiet = [](const std::string&) {};
      Settings ignored;
      writer.Load(SettingsPart::BeforeDiscovery, ignored, quiet);
      for (int change = 0;; ++change) {
        // The value has to alternate, since saving what is already stored changes nothing. Even
        // rounds write 20 and odd ones 10.
        settings.step = change % 2 == 0 ? 20 : 10;
        writer.Save(SettingName::Step, settings, quiet);
      }
    }
    usleep(delay(random));
    ::kill(child, SIGKILL);
    // Waiting makes sure that the child is gone before the file is read and the folder counted,
    // and leaves no zombie behind.
    waitpid(child, nullptr, 0);
    const std::string text = SettingsText();
    if (text != ten && text != twenty) ++torn;
    leftByKills += temporaries();
  }
  // No writer follows the last kill, so this read has to remove what that one left.
  LoadAll();
  // How many temporaries the kills leave depends on timing, so that number is printed but not
  // checked.
  std::cout << "kill -9 trial: " << kKills << " kills, " << torn << " torn files, " << leftByKills
            << " temporaries left by the kills, " << temporaries() << " left after the next read\n";
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(temporaries(), 0);
}

TEST_F(SettingsFileStoreTest, AValueTooLongToReadBackIsNotWritten) {
  Settings settings;
  settings.colorText = "FF0000";
  // With "actmon=" in front the line is seven bytes over the limit. The parser would drop it as
  // damaged, so Save has to refuse it and leave the file as it was.
  settings.activeScreen = std::string(kMaxSettingsLineBytes, 'A');
  ASSERT_TRUE(Save(SettingName::ColorText, settings));
  EXPECT_FALSE(Save(SettingName::ActiveScreen, settings));
  const Settings loaded = LoadAll();
  EXPECT_EQ(loaded.activeScreen, "");
  EXPECT_EQ(loaded.colorText, "FF0000");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("Writing the actmon value to the settings file \""), std::string::npos)
      << reports[0];
}

// Failures name the file and the cause, once per cause until an access succeeds again.
TEST_F(SettingsFileStoreTest, SettingsThatCannotBeStoredAreReportedOncePerCause) {
  // The settings folder's place is taken by a file.
  TempDir::Write(dir.Root() / "dimwell", "");
  Settings settings;
  settings.sync = true;
  EXPECT_FALSE(Save(SettingName::Sync, settings));
  // The cause is the same as for sync, so this failure adds no report, even though it concerns
  // another value. The one report names sync, the first that failed.
  EXPECT_FALSE(Save(SettingName::Track, settings));
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].rfind("] ERROR! Writing the sync value to the settings file \"" +
                                 store.SettingsFile().string() + "\" failed: ",
                             0),
            0u)
      << reports[0];
  LoadAll();  // nothing there to read
  EXPECT_EQ(reports.size(), 1u);

  std::filesystem::remove(dir.Root() / "dimwell");
  // This Save has to create the folder again, and its success ends the silence about the earlier
  // cause.
  ASSERT_TRUE(Save(SettingName::Sync, settings));
  // The place now holds a folder with the settings file in it, which a plain remove would refuse
  // to delete.
  std::filesystem::remove_all(dir.Root() / "dimwell");
  TempDir::Write(dir.Root() / "dimwell", "");
  EXPECT_FALSE(Save(SettingName::Sync, settings));
  EXPECT_EQ(reports.size(), 2u) << "said again after a success";
}

TEST_F(SettingsFileStoreTest, AutostartIsTheDesktopEntry) {
  EXPECT_FALSE(LoadAll().autostart);
  Settings settings;
  settings.autostart = true;
  ASSERT_TRUE(Save(SettingName::Autostart, settings));
  EXPECT_EQ(store.AutostartFile(), dir.Root() / "autostart/dimwell.desktop");
  // The line feeds on both sides make this match a whole Exec line and not a part of a longer one.
  EXPECT_NE(TempDir::Read(store.AutostartFile()).find("\nExec=\"/opt/my tools/dimwell\"\n"),
            std::string::npos);
  EXPECT_TRUE(LoadAll().autostart);
  // An entry of a moved program reads as off.
  EXPECT_FALSE(
      LoadAll(*std::make_unique<SettingsFileStore>(dir.Root(), "\"/usr/bin/dimwell\"")).autostart);

  // Switching off removes the entry; no entry with a disabled mark stays behind.
  settings.autostart = false;
  ASSERT_TRUE(Save(SettingName::Autostart, settings));
  EXPECT_FALSE(std::filesystem::exists(store.AutostartFile()));
  EXPECT_FALSE(LoadAll().autostart);
  EXPECT_TRUE(Save(SettingName::Autostart, settings));  // absent either way
  EXPECT_TRUE(reports.empty());
}

TEST(SettingsFileStore, WithoutAConfigDirectoryNothingIsKept) {
  // An empty path means that there is no configuration directory, which is also what
  // UserConfigDirectory gives when neither variable helps.
  SettingsFileStore store({}, kCommand);
  std::vector<std::string> reports;
  const SettingsStore::Report report = [&](const std::string& text) { reports.push_back(text); };
  Settings settings;
  settings.sync = true;
  settings.autostart = true;
  store.Load(SettingsPart::AfterDiscovery, settings, report);
  EXPECT_TRUE(settings.autostart) << "nothing read, nothing changed";
  EXPECT_FALSE(store.Save(SettingName::Sync, settings, report));
  EXPECT_FALSE(store.Save(SettingName::Autostart, settings, report));
  // The settings file and the autostart entry are reported separately, so the second failure is
  // not swallowed by the first.
  EXPECT_EQ(reports.size(), 2u);
}

TEST(SettingsFileStore, UserConfigDirectoryFollowsTheBaseDirectoryRules) {
  struct Case {
    const char* xdg;
    const char* home;
    std::filesystem::path expected;
  };
  // XDG_CONFIG_HOME counts only as an absolute path; relative, empty or unset, it gives way to
  // ".config" under HOME. Without a usable HOME the result is empty and not a relative ".config",
  // which would depend on the current directory.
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
    ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(SettingsFileStore::UserConfigDirectory(), c.expected);
  }
}

}  // namespace
}  // namespace dimwell::linux_platform
