// The program's own settings routines on the Linux registry: what the settings window writes, the
// next start reads back, the autostart box switches the autostart entry, and a damaged settings
// file costs only its damaged lines.
#include <gtest/gtest.h>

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
  const std::string file = TempDir::Read(registry.SettingsFile());
  EXPECT_EQ(file.find("color"), std::string::npos) << file;
  const auto after = NextStart();
  EXPECT_TRUE(after->CheckBox3.Checked());
  EXPECT_TRUE(after->CheckBox5.Checked());
  EXPECT_EQ(state.Step, 20);
  EXPECT_EQ(reports.size(), 1u);
}

}  // namespace
}  // namespace dimwell::linux_platform
