// The program's own settings routines on the Linux settings store: what the settings window writes,
// the next start reads back, the autostart box switches the autostart entry, a damaged settings
// file costs only its damaged lines, and settings files as people keep them (links, long lines,
// places that cannot hold a file) lose nothing and say why they cannot be used.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <memory>
#include <string>
#include <vector>

#include "core/context.h"
#include "linux/support/temp_dir.h"
#include "platform/linux/system/settings_file_store.h"
#include "platform/sim/sim_platform.h"
#include "settings/settings_handlers.h"
#include "settings/settings_store.h"

namespace dimwell::linux_platform {
namespace {

using testing::TempDir;

// Fixture that plays several program starts against one settings store. The store lives under a
// temporary folder, and the simulated platform supplies the other seams. Handlers act on the form
// and write through the store, then NextStart reads the same store into a new window. State, store
// and log are shared by those starts, so reports add up over a test and a count taken later
// includes the earlier ones.
class SettingsOnLinux : public ::testing::Test {
 protected:
  SettingsOnLinux() {
    state.store = std::make_unique<Assoc>();
    state.runState = kRunRunning;
  }

  // Sets a check box as the user does: the state, then its click handler.
  void Click(ui::CheckBox& box, void (SettingsHandlers::*handler)(), bool checked) {
    // The box must be set first: the handler takes no argument, so the form is where the new state
    // has to be by then.
    box.SetChecked(checked);
    (handlers.*handler)();
  }

  // A settings window with its settings.
  struct Window : SettingsForm {
    // Form and settings share one object, so a test can check what the window shows and what was
    // loaded without either outliving the other.
    Settings settings;
  };
  // A fresh settings window showing the stored settings, as at the next start.
  std::unique_ptr<Window> NextStart() {
    auto next = std::make_unique<Window>();
    // Loading has two halves that fill the same Settings. ShowSettings comes last because it
    // copies the loaded values into the controls.
    LoadSettingsBeforeDiscovery(ctx, store, next->settings);
    LoadSettingsAfterDiscovery(ctx, store, next->settings);
    // This handlers object ends with the statement; the form and the settings it worked on live on
    // in the returned window.
    SettingsHandlers(ctx, *next, next->settings, store, icon, colorDialog, [] {}).ShowSettings();
    return next;
  }
  // What the store reported: the service log.
  const std::vector<std::string>& Reports() const { return log.Entries(); }

  // The space in the path is deliberate test data: without quotes the autostart command would
  // split into two words.
  static constexpr const char* kExecutable = "/opt/my tools/dimwell";

  // The order of the members matters. Store, log, context and handlers are built from members
  // declared above them, and are destroyed before those.
  TempDir dir;
  sim::SimPlatform sim;
  // The quotes are part of the command handed to the store, which therefore receives "/opt/my
  // tools/dimwell" with them.
  SettingsFileStore store{dir.Root(), std::string("\"") + kExecutable + "\""};
  AppState state;
  ServiceLog log{sim.system};
  Context ctx{state, log, sim.Seams()};
  SettingsForm form;
  Settings settings;
  TextTrayIcon icon{sim.tray, sim.loop, sim.text};
  ui::ColorDialog colorDialog{sim.colorDialog};
  SettingsHandlers handlers{ctx, form, settings, store, icon, colorDialog, [] {}};
};

TEST_F(SettingsOnLinux, WhatTheWindowWritesTheNextStartReads) {
  // Three boxes are switched on while trackBox and hideInactiveBox stay untouched, so the next
  // start has to tell written values from defaults.
  Click(form.autostartBox, &SettingsHandlers::OnAutostartToggled, true);
  Click(form.syncBox, &SettingsHandlers::OnSyncToggled, true);
  Click(form.modelNamesBox, &SettingsHandlers::OnModelNamesToggled, true);
  form.colorEdit.SetText("00FF7F");
  handlers.OnColorEdited();
  form.stepList.SetItemIndex(2);  // "10%"
  handlers.OnStepChosen();

  const auto next = NextStart();
  EXPECT_TRUE(next->autostartBox.Checked());
  EXPECT_TRUE(next->syncBox.Checked());
  EXPECT_FALSE(next->trackBox.Checked());
  EXPECT_TRUE(next->modelNamesBox.Checked());
  EXPECT_FALSE(next->hideInactiveBox.Checked());
  EXPECT_EQ(next->colorEdit.Text(), "00FF7F");
  // The entry shown and the number 10 below come from the same stored step, so this also checks
  // the way from number to list entry.
  EXPECT_EQ(next->stepList.Text(), "10%");
  EXPECT_EQ(next->settings.step, 10);
  // The line breaks on both sides of the searched text make it match a whole Exec line, not a part
  // of a longer one.
  EXPECT_NE(TempDir::Read(store.AutostartFile()).find("\nExec=\"/opt/my tools/dimwell\"\n"),
            std::string::npos);

  // Switching off has to delete the autostart entry and store false for both boxes; the model
  // names box keeps its value from the first round.
  Click(form.autostartBox, &SettingsHandlers::OnAutostartToggled, false);
  Click(form.syncBox, &SettingsHandlers::OnSyncToggled, false);
  const auto after = NextStart();
  EXPECT_FALSE(after->autostartBox.Checked());
  EXPECT_FALSE(after->syncBox.Checked());
  EXPECT_TRUE(after->modelNamesBox.Checked());
  EXPECT_FALSE(std::filesystem::exists(store.AutostartFile()));
  // The message is built when the check fails, which means there is an entry, so front() is not
  // called on an empty list.
  EXPECT_TRUE(log.Entries().empty()) << log.Entries().front();
}

TEST_F(SettingsOnLinux, ADamagedFileCostsOnlyItsDamagedLines) {
  // The file holds a backslash, an x and ZZ, which are no hexadecimal digits. A good line stands
  // before it and another after it, so the test notices a reader that stops at the damage.
  TempDir::Write(store.SettingsFile(),
                 "hide=true\n"
                 "color=\\xZZ\n"
                 "step=20\n");
  const auto next = NextStart();
  EXPECT_TRUE(next->hideInactiveBox.Checked());
  // The damaged colour gives no value, so the window shows the default colour.
  EXPECT_EQ(next->colorEdit.Text(), "FFFFFF");
  EXPECT_EQ(next->settings.step, 20);
  ASSERT_EQ(Reports().size(), 1u);

  // Writing one setting makes the store rewrite a file that has a line it could not read.
  Click(form.trackBox, &SettingsHandlers::OnTrackToggled, true);
  // The damaged line stays as it stands: the user may still mend it.
  const std::string file = TempDir::Read(store.SettingsFile());
  EXPECT_NE(file.find("color=\\xZZ\n"), std::string::npos) << file;
  const auto after = NextStart();
  EXPECT_TRUE(after->trackBox.Checked());
  EXPECT_TRUE(after->hideInactiveBox.Checked());
  EXPECT_EQ(after->settings.step, 20);
  // The second start met the same damaged line again, yet the count stays at one: the same store
  // does not repeat its report.
  EXPECT_EQ(Reports().size(), 1u);
}

// The log lines that speak of the settings.
std::vector<std::string> SettingsLines(const ServiceLog& log) {
  std::vector<std::string> lines;
  // The search is case-sensitive. Entries that say "registry" are collected too, so that a message
  // with the wrong wording for Linux is counted and can be rejected by the tests.
  for (const std::string& entry : log.Entries()) {
    if (entry.find("setting") != std::string::npos || entry.find("registry") != std::string::npos)
      lines.push_back(entry);
  }
  return lines;
}

TEST_F(SettingsOnLinux, AChangeThroughALinkReplacesItsTargetAndKeepsTheLink) {
  // A dotfile manager's layout: the settings file links into the user's own repository.
  const std::filesystem::path repository = dir.Root() / "dotfiles";
  TempDir::Write(repository / "dimwell-settings", "# mine\nstep=20\n");
  std::filesystem::create_directories(store.SettingsFile().parent_path());
  // A relative target is resolved from the folder that holds the link. It reaches the repository
  // because the settings folder lies directly under the temporary root.
  std::filesystem::create_symlink("../dotfiles/dimwell-settings", store.SettingsFile());
  // 0640 is neither the usual mode of a private temporary file (0600) nor the common default
  // (0644), so finding it again shows that the mode was carried over.
  chmod((repository / "dimwell-settings").c_str(), 0640);

  EXPECT_EQ(NextStart()->settings.step, 20);
  Click(form.syncBox, &SettingsHandlers::OnSyncToggled, true);

  // Renaming a new file onto the link's own path would turn the link into a plain file and leave
  // the repository's copy stale.
  ASSERT_TRUE(std::filesystem::is_symlink(store.SettingsFile()));
  // The comment and the old line keep their places, and the new key is added at the end.
  EXPECT_EQ(TempDir::Read(repository / "dimwell-settings"), "# mine\nstep=20\nsync=true\n");
  EXPECT_EQ(std::filesystem::status(repository / "dimwell-settings").permissions(),
            static_cast<std::filesystem::perms>(0640));
  EXPECT_TRUE(NextStart()->syncBox.Checked());
  // Nothing but the file and the link: the temporary file went where the target is, and is gone.
  for (const auto& folder : {repository, store.SettingsFile().parent_path()}) {
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              1);
  }
  EXPECT_TRUE(SettingsLines(log).empty());
}

TEST_F(SettingsOnLinux, APlaceThatCannotHoldTheFileIsOneLineWithItsCauseAndStaysAsItWas) {
  struct Case {
    const char* label;
    // Builds the obstacle at the path it is given. A plain function pointer suffices because the
    // lambdas below capture nothing.
    void (*make)(const std::filesystem::path& settings);
    const char* cause;
  };
  const Case cases[] = {
      {"a link that leads nowhere",
       [](const std::filesystem::path& settings) {
         std::filesystem::create_directories(settings.parent_path());
         std::filesystem::create_symlink("gone/settings", settings);
       },
       "which leads nowhere"},
      {"a directory",
       [](const std::filesystem::path& settings) {
         // Creating a child makes the settings path itself a directory, and one that is not empty.
         std::filesystem::create_directories(settings / "sub");
       },
       "Is a directory"},
      {"a FIFO, which must not block the start",
       [](const std::filesystem::path& settings) {
         // mkfifo creates no parent folders. A blocking open for reading would wait for a writer,
         // and none comes in this test, so such a reader would hang here.
         std::filesystem::create_directories(settings.parent_path());
         // A failure here leaves just the lambda, not the test body.
         ASSERT_EQ(mkfifo(settings.c_str(), 0600), 0);
       },
       "a FIFO"},
      {"a file where the folder should be",
       [](const std::filesystem::path& settings) {
         TempDir::Write(settings.parent_path(), "not a folder");
       },
       "Not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Folder, store, state and log are new in each round, so the single line expected below
    // belongs to this case alone.
    TempDir place;
    SettingsFileStore other{place.Root(), AutorunCommand(sim.system)};
    c.make(other.SettingsFile());
    // symlink_status does not follow links, so the dangling link counts as a link. Where the
    // parent is a file, the type is "not found" and no exception is thrown.
    const auto kind = std::filesystem::symlink_status(other.SettingsFile()).type();
    AppState otherState;
    otherState.store = std::make_unique<Assoc>();
    otherState.runState = kRunRunning;
    ServiceLog otherLog{sim.system};
    Context otherCtx{otherState, otherLog, sim.Seams()};
    SettingsForm otherForm;
    Settings otherSettings;
    SettingsHandlers otherHandlers{otherCtx, otherForm,   otherSettings, other,
                                   icon,     colorDialog, [] {}};

    LoadSettingsBeforeDiscovery(otherCtx, other, otherSettings);
    LoadSettingsAfterDiscovery(otherCtx, other, otherSettings);
    EXPECT_EQ(otherSettings.step, Settings{}.step);
    otherForm.syncBox.SetChecked(true);
    // Two loads, two toggles and one save all meet the same obstacle, and together they may log
    // one line.
    otherHandlers.OnSyncToggled();
    otherForm.trackBox.SetChecked(true);
    otherHandlers.OnTrackToggled();
    otherState.activeKey = "key";
    SaveActiveScreen(otherCtx, other, otherSettings);

    const std::vector<std::string> lines = SettingsLines(otherLog);
    // Fatal on purpose: the checks below index lines[0].
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_NE(lines[0].find("the settings file \"" + other.SettingsFile().string() + "\""),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[0].find(c.cause), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find("registry"), std::string::npos) << lines[0];
    // The obstacle must still be of the same kind; a store that replaced the link, FIFO or
    // directory with a file would fail here.
    EXPECT_EQ(std::filesystem::symlink_status(other.SettingsFile()).type(), kind);
  }
}

TEST_F(SettingsOnLinux, LongLinesCostNoOtherSetting) {
  struct Case {
    const char* label;
    std::string before;  // the long line stands between these and the rest
    std::string after;
  };
  const std::string huge = "junk=" + std::string(10'000'000, 'x') + "\n";
  // This line has 5 + 2,000,000 + 1 bytes, more than the 1 MiB limit on its own, and four settings
  // stand on either side of it.
  const std::string large = "junk=" + std::string(2'000'000, 'y') + "\n";
  const std::string first4 = "sync=true\ntrack=true\ncolor=FF8000\nstep=20\n";
  const std::string last4 = "lang=English\nmodel=true\nhide=true\nfont=Arial\n";
  const Case cases[] = {
      {"a 10 MB line first", huge, first4 + last4},
      {"a 2 MB line in the middle", first4 + large, last4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Both cases share the fixture's log, so the new report is counted from here.
    const size_t reported = Reports().size();
    const std::string file = c.before + c.after;
    TempDir::Write(store.SettingsFile(), file);
    auto next = NextStart();
    EXPECT_TRUE(next->syncBox.Checked());
    EXPECT_TRUE(next->trackBox.Checked());
    EXPECT_TRUE(next->modelNamesBox.Checked());
    EXPECT_TRUE(next->hideInactiveBox.Checked());
    EXPECT_EQ(next->colorEdit.Text(), "FF8000");
    EXPECT_EQ(next->settings.step, 20);
    EXPECT_EQ(next->languageList.Text(), "English");
    EXPECT_EQ(next->fontList.Text(), "Arial");
    EXPECT_EQ(Reports().size(), reported + 1) << "the long line, once";

    // A change keeps the long line and every other one, byte for byte.
    state.activeKey = "key";
    // The file was written afresh for this case and has no actmon line yet, so saving appends
    // exactly one.
    SaveActiveScreen(ctx, store, next->settings);
    EXPECT_EQ(TempDir::Read(store.SettingsFile()), file + "actmon=key\n");
    EXPECT_EQ(Reports().size(), reported + 1);
  }
}

TEST_F(SettingsOnLinux, AFileBeyondTheReadersLimitIsReportedOnceAndKeptWhole) {
  // The issue's file: the byte at exactly 1 MiB ends a line, and values follow.
  std::string file = "step=20\n";
  // Each padding line has 10 + 100 + 1 = 111 bytes. The loop ends between 190 and 300 bytes short
  // of the limit, so the subtraction below cannot go under zero. At 1 MiB it leaves 284 bytes:
  // "#", 282 fillers and the line break.
  while (file.size() < kMaxSettingsFileBytes - 300)
    file += "# padding " + std::string(100, 'x') + "\n";
  file += "#" + std::string(kMaxSettingsFileBytes - file.size() - 2, 'p') + "\n";
  ASSERT_EQ(file.size(), kMaxSettingsFileBytes);
  const std::string beyond = "sync=true\ncolor=00FF00\n";
  file += beyond;
  TempDir::Write(store.SettingsFile(), file);

  // The first start is there for its report; the second must not add another.
  NextStart();
  const auto next = NextStart();
  EXPECT_EQ(next->settings.step, 20);
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_NE(Reports()[0].find("too long"), std::string::npos) << Reports()[0];

  state.activeKey = "key";
  SaveActiveScreen(ctx, store, next->settings);
  const std::string rewritten = TempDir::Read(store.SettingsFile());
  EXPECT_EQ(rewritten.size(), file.size() + std::string("actmon=key\n").size());
  // The last 23 bytes are still the two lines past the limit, so the new actmon line was put
  // somewhere before them.
  EXPECT_EQ(rewritten.substr(rewritten.size() - beyond.size()), beyond);
  EXPECT_EQ(Reports().size(), 1u);
}

TEST_F(SettingsOnLinux, TemporariesOfKilledWritesAreRemovedAndALiveOnesKept) {
  const std::filesystem::path folder = store.SettingsFile().parent_path();
  TempDir::Write(store.SettingsFile(), "step=20\n");
  // These names are "settings." and six letters or digits. The bak file below has a shorter
  // ending, while Live01 fits the pattern and is told apart by its lock alone.
  for (const char* name : {"settings.a1B2c3", "settings.ZZZZZZ", "settings.000000"})
    TempDir::Write(folder / name, "step=");
  // Not ours: another name, or a writer that is still at work (it holds its lock).
  TempDir::Write(folder / "settings.bak", "mine");
  TempDir::Write(folder / "settings.Live01", "step=3");
  // flock ties the lock to this open file description, so another open of the file conflicts with
  // it even within the same process. If open fails, flock fails on -1 and the assertion reports
  // it.
  const int live = open((folder / "settings.Live01").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(live, LOCK_EX), 0);

  const auto next = NextStart();
  // Closing releases the lock, so it must wait until the start has done its cleaning.
  close(live);

  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    left.push_back(entry.path().filename().string());
  // A directory iterator has no fixed order. Sorted by byte, the capital L comes before the small
  // b.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"settings", "settings.Live01", "settings.bak"}));
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_NE(Reports()[0].find("Removed 3 temporary settings files"), std::string::npos)
      << Reports()[0];
  EXPECT_EQ(next->settings.step, 20);
}

}  // namespace
}  // namespace dimwell::linux_platform
