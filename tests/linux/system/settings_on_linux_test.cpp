// The program's own settings routines on the Linux registry: what the settings window writes, the
// next start reads back, the autostart box switches the autostart entry, a damaged settings file
// costs only its damaged lines, and settings files as people keep them (links, long lines, places
// that cannot hold a file) lose nothing and say why they cannot be used.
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
#include "platform/linux/system/linux_registry.h"
#include "platform/sim/sim_platform.h"
#include "settings/settings_handlers.h"
#include "settings/settings_store.h"

namespace dimwell::linux_platform {
namespace {

using testing::TempDir;

class SettingsOnLinux : public ::testing::Test {
 protected:
  SettingsOnLinux() {
    sim.system.executablePath = kExecutable;
    state.Store = std::make_unique<TAssoc>();
    state.RunState = kRunRunning;
  }

  // Sets a check box as the user does: the state, then its click handler.
  void Click(ui::TCheckBox& box, void (SettingsHandlers::*handler)(), bool checked) {
    box.SetChecked(checked);
    (handlers.*handler)();
  }

  // A fresh settings window filled from the stored settings, as at the next start.
  std::unique_ptr<SettingsForm> NextStart() {
    auto next = std::make_unique<SettingsForm>();
    PrereadOptions(ctx, *next);
    readOptions(ctx, *next, icon);
    return next;
  }

  static constexpr const char* kExecutable = "/opt/my tools/dimwell";

  TempDir dir;
  std::vector<std::string> reports;
  LinuxRegistry registry{dir.Root(), [this](const std::string& text) { reports.push_back(text); }};
  sim::SimPlatform sim;
  const platform::Platform& simSeams = sim.Seams();
  platform::Platform seams{simSeams.loop,      registry,          simSeams.system,
                           simSeams.locale,    simSeams.crypto,   simSeams.shell,
                           simSeams.wmi,       simSeams.monitors, simSeams.tray,
                           simSeams.mouseHook, simSeams.text,     simSeams.colorDialog};
  AppState state;
  ServiceLog log{sim.system};
  Context ctx{state, log, seams};
  SettingsForm form;
  TTextTrayIcon icon{sim.tray, sim.loop, sim.text};
  ui::TColorDialog colorDialog{sim.colorDialog};
  SettingsHandlers handlers{ctx, form, icon, colorDialog, [] {}};
};

TEST_F(SettingsOnLinux, WhatTheWindowWritesTheNextStartReads) {
  Click(form.CheckBox1, &SettingsHandlers::CheckBox1Click, true);
  Click(form.CheckBox2, &SettingsHandlers::CheckBox2Click, true);
  Click(form.CheckBox4, &SettingsHandlers::CheckBox4Click, true);
  form.Edit1.SetText("00FF7F");
  handlers.Edit1Change();
  form.ComboBox1.SetItemIndex(2);  // "10%"
  handlers.ComboBox1Change();

  const auto next = NextStart();
  EXPECT_TRUE(next->CheckBox1.Checked());
  EXPECT_TRUE(next->CheckBox2.Checked());
  EXPECT_FALSE(next->CheckBox3.Checked());
  EXPECT_TRUE(next->CheckBox4.Checked());
  EXPECT_FALSE(next->CheckBox5.Checked());
  EXPECT_EQ(next->Edit1.Text(), "00FF7F");
  EXPECT_EQ(next->ComboBox1.Text(), "10%");
  EXPECT_EQ(state.Step, 10);
  EXPECT_NE(TempDir::Read(registry.AutostartFile()).find("\nExec=\"/opt/my tools/dimwell\"\n"),
            std::string::npos);

  Click(form.CheckBox1, &SettingsHandlers::CheckBox1Click, false);
  Click(form.CheckBox2, &SettingsHandlers::CheckBox2Click, false);
  const auto after = NextStart();
  EXPECT_FALSE(after->CheckBox1.Checked());
  EXPECT_FALSE(after->CheckBox2.Checked());
  EXPECT_TRUE(after->CheckBox4.Checked());
  EXPECT_FALSE(std::filesystem::exists(registry.AutostartFile()));
  EXPECT_TRUE(log.Entries().empty()) << log.Entries().front();
  EXPECT_TRUE(reports.empty());
}

TEST_F(SettingsOnLinux, ADamagedFileCostsOnlyItsDamagedLines) {
  TempDir::Write(registry.SettingsFile(),
                 "sz hide=\n"
                 "sz color=\\xZZ\n"
                 "sz step=20\n");
  const auto next = NextStart();
  EXPECT_TRUE(next->CheckBox5.Checked());
  EXPECT_EQ(next->Edit1.Text(), "FFFFFF");
  EXPECT_EQ(state.Step, 20);
  ASSERT_EQ(reports.size(), 1u);

  Click(form.CheckBox3, &SettingsHandlers::CheckBox3Click, true);
  // The damaged line stays as it stands: the user may still mend it.
  const std::string file = TempDir::Read(registry.SettingsFile());
  EXPECT_NE(file.find("sz color=\\xZZ\n"), std::string::npos) << file;
  const auto after = NextStart();
  EXPECT_TRUE(after->CheckBox3.Checked());
  EXPECT_TRUE(after->CheckBox5.Checked());
  EXPECT_EQ(state.Step, 20);
  EXPECT_EQ(reports.size(), 1u);
}

// The log lines that speak of the settings.
std::vector<std::string> SettingsLines(const ServiceLog& log) {
  std::vector<std::string> lines;
  for (const std::string& entry : log.Entries()) {
    if (entry.find("setting") != std::string::npos || entry.find("registry") != std::string::npos)
      lines.push_back(entry);
  }
  return lines;
}

TEST_F(SettingsOnLinux, AChangeThroughALinkReplacesItsTargetAndKeepsTheLink) {
  // A dotfile manager's layout: the settings file links into the user's own repository.
  const std::filesystem::path repository = dir.Root() / "dotfiles";
  TempDir::Write(repository / "dimwell-settings", "# mine\nsz step=20\n");
  std::filesystem::create_directories(registry.SettingsFile().parent_path());
  std::filesystem::create_symlink("../dotfiles/dimwell-settings", registry.SettingsFile());
  chmod((repository / "dimwell-settings").c_str(), 0640);

  EXPECT_EQ((NextStart(), state.Step), 20);
  Click(form.CheckBox2, &SettingsHandlers::CheckBox2Click, true);

  ASSERT_TRUE(std::filesystem::is_symlink(registry.SettingsFile()));
  EXPECT_EQ(TempDir::Read(repository / "dimwell-settings"), "# mine\nsz step=20\nsz sync=\n");
  EXPECT_EQ(std::filesystem::status(repository / "dimwell-settings").permissions(),
            static_cast<std::filesystem::perms>(0640));
  EXPECT_TRUE(NextStart()->CheckBox2.Checked());
  // Nothing but the file and the link: the temporary file went where the target is, and is gone.
  for (const auto& folder : {repository, registry.SettingsFile().parent_path()}) {
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              1);
  }
  EXPECT_TRUE(SettingsLines(log).empty());
}

TEST_F(SettingsOnLinux, APlaceThatCannotHoldTheFileIsOneLineWithItsCauseAndStaysAsItWas) {
  struct Case {
    const char* label;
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
         std::filesystem::create_directories(settings / "sub");
       },
       "Is a directory"},
      {"a FIFO, which must not block the start",
       [](const std::filesystem::path& settings) {
         std::filesystem::create_directories(settings.parent_path());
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
    TempDir place;
    LinuxRegistry other{place.Root(), {}};
    c.make(other.SettingsFile());
    const auto kind = std::filesystem::symlink_status(other.SettingsFile()).type();
    AppState otherState;
    otherState.Store = std::make_unique<TAssoc>();
    otherState.RunState = kRunRunning;
    ServiceLog otherLog{sim.system};
    platform::Platform otherSeams{simSeams.loop,   other,
                                  simSeams.system, simSeams.locale,
                                  simSeams.crypto, simSeams.shell,
                                  simSeams.wmi,    simSeams.monitors,
                                  simSeams.tray,   simSeams.mouseHook,
                                  simSeams.text,   simSeams.colorDialog};
    Context otherCtx{otherState, otherLog, otherSeams};
    SettingsForm otherForm;
    SettingsHandlers otherHandlers{otherCtx, otherForm, icon, colorDialog, [] {}};

    PrereadOptions(otherCtx, otherForm);
    readOptions(otherCtx, otherForm, icon);
    EXPECT_EQ(otherState.Step, 5);
    otherForm.CheckBox2.SetChecked(true);
    otherHandlers.CheckBox2Click();
    otherForm.CheckBox3.SetChecked(true);
    otherHandlers.CheckBox3Click();
    otherState.ActMon = "key";
    SaveActMon(otherCtx);

    const std::vector<std::string> lines = SettingsLines(otherLog);
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_NE(lines[0].find("the settings file \"" + other.SettingsFile().string() + "\""),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[0].find(c.cause), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find("registry"), std::string::npos) << lines[0];
    EXPECT_EQ(std::filesystem::symlink_status(other.SettingsFile()).type(), kind);
  }
}

TEST_F(SettingsOnLinux, LongLinesCostNoOtherSetting) {
  struct Case {
    const char* label;
    std::string before;  // the long line stands between these and the rest
    std::string after;
  };
  const std::string huge = "sz junk=" + std::string(10'000'000, 'x') + "\n";
  const std::string large = "sz junk=" + std::string(2'000'000, 'y') + "\n";
  const std::string first4 = "sz sync=\nsz track=\nsz color=FF8000\nsz step=20\n";
  const std::string last4 = "sz lang=English\nsz model=\nsz hide=\nsz font=Arial\n";
  const Case cases[] = {
      {"a 10 MB line first", huge, first4 + last4},
      {"a 2 MB line in the middle", first4 + large, last4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    reports.clear();
    const std::string file = c.before + c.after;
    TempDir::Write(registry.SettingsFile(), file);
    auto next = NextStart();
    EXPECT_TRUE(next->CheckBox2.Checked());
    EXPECT_TRUE(next->CheckBox3.Checked());
    EXPECT_TRUE(next->CheckBox4.Checked());
    EXPECT_TRUE(next->CheckBox5.Checked());
    EXPECT_EQ(next->Edit1.Text(), "FF8000");
    EXPECT_EQ(state.Step, 20);
    EXPECT_EQ(next->ComboBox2.Text(), "English");
    EXPECT_EQ(next->ComboBox3.Text(), "Arial");
    EXPECT_EQ(reports.size(), 1u) << "the long line, once";

    // A change keeps the long line and every other one, byte for byte.
    state.ActMon = "key";
    SaveActMon(ctx);
    EXPECT_EQ(TempDir::Read(registry.SettingsFile()), file + "sz actmon=key\n");
    EXPECT_EQ(reports.size(), 1u);
  }
}

TEST_F(SettingsOnLinux, AFileBeyondTheReadersLimitIsReportedOnceAndKeptWhole) {
  // The issue's file: the byte at exactly 1 MiB ends a line, and values follow.
  std::string file = "sz step=20\n";
  while (file.size() < kMaxSettingsFileBytes - 300)
    file += "# padding " + std::string(100, 'x') + "\n";
  file += "#" + std::string(kMaxSettingsFileBytes - file.size() - 2, 'p') + "\n";
  ASSERT_EQ(file.size(), kMaxSettingsFileBytes);
  const std::string beyond = "sz sync=\nsz color=00FF00\n";
  file += beyond;
  TempDir::Write(registry.SettingsFile(), file);

  NextStart();
  NextStart();
  EXPECT_EQ(state.Step, 20);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("too long"), std::string::npos) << reports[0];

  state.ActMon = "key";
  SaveActMon(ctx);
  const std::string rewritten = TempDir::Read(registry.SettingsFile());
  EXPECT_EQ(rewritten.size(), file.size() + std::string("sz actmon=key\n").size());
  EXPECT_EQ(rewritten.substr(rewritten.size() - beyond.size()), beyond);
  EXPECT_EQ(reports.size(), 1u);
}

TEST_F(SettingsOnLinux, TemporariesOfKilledWritesAreRemovedAndALiveOnesKept) {
  const std::filesystem::path folder = registry.SettingsFile().parent_path();
  TempDir::Write(registry.SettingsFile(), "sz step=20\n");
  for (const char* name : {"settings.a1B2c3", "settings.ZZZZZZ", "settings.000000"})
    TempDir::Write(folder / name, "sz step=");
  // Not ours: another name, or a writer that is still at work (it holds its lock).
  TempDir::Write(folder / "settings.bak", "mine");
  TempDir::Write(folder / "settings.Live01", "sz step=3");
  const int live = open((folder / "settings.Live01").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(live, LOCK_EX), 0);

  NextStart();
  close(live);

  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"settings", "settings.Live01", "settings.bak"}));
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("Removed 3 temporary settings files"), std::string::npos) << reports[0];
  EXPECT_EQ(state.Step, 20);
}

}  // namespace
}  // namespace dimwell::linux_platform
