// The settings window's handlers: what each control stores, what it changes at once, and what
// happens when its key cannot be opened.
#include <gtest/gtest.h>

#include <functional>

#include "core/utils.h"
#include "settings/settings_program.h"

namespace dimwell::test {
namespace {

constexpr const char* kColorWriteFailure =
    "] ERROR! Writing the color value to the registry failed.";
// The Step list's entries.
constexpr int kFiftyPercent = 6;

struct HandlerCase {
  const char* control;
  std::string_view path;
  const char* value;
  std::function<void(TController&)> change;  // what the user does
  const char* stored;
  bool isCheckBox;  // doing it again clears the box, which deletes the value
  const char* failure;
};

void Toggle(ui::TCheckBox& box) {
  box.UserToggle();
}

const HandlerCase kHandlerCases[] = {
    {"CheckBox1", kRunKey, "Dimwell", [](TController& c) { Toggle(c.CheckBox1); },
     kQuotedExecutablePath, true, "] ERROR! Writing the autorun value to the registry failed."},
    {"CheckBox2", kSettingsKey, "sync", [](TController& c) { Toggle(c.CheckBox2); }, "", true,
     "] ERROR! Writing the sync value to the registry failed."},
    {"CheckBox3", kSettingsKey, "track", [](TController& c) { Toggle(c.CheckBox3); }, "", true,
     "] ERROR! Writing the track value to the registry failed."},
    {"CheckBox4", kSettingsKey, "model", [](TController& c) { Toggle(c.CheckBox4); }, "", true,
     "] ERROR! Writing the model value to the registry failed."},
    {"CheckBox5", kSettingsKey, "hide", [](TController& c) { Toggle(c.CheckBox5); }, "", true,
     "] ERROR! Writing the hide value to the registry failed."},
    {"CheckBox6", kSettingsKey, "invert", [](TController& c) { Toggle(c.CheckBox6); }, "", true,
     "] ERROR! Writing the invert value to the registry failed."},
    {"Edit1", kSettingsKey, "color", [](TController& c) { c.Edit1.SetText("FF8000"); }, "FF8000",
     false, kColorWriteFailure},
    {"ComboBox1", kSettingsKey, "step",
     [](TController& c) { c.ComboBox1.UserSelect(kFiftyPercent); }, "50", false,
     "] ERROR! Writing the step value to the registry failed."},
    {"ComboBox2", kSettingsKey, "lang", [](TController& c) { c.ComboBox2.UserSelect(2); },
     "Українська", false, "] ERROR! Writing the lang value to the registry failed."},
    {"ComboBox3", kSettingsKey, "font", [](TController& c) { c.ComboBox3.UserSelect(2); },
     "Trebuchet MS", false, "] ERROR! Writing the font value to the registry failed."},
};

TEST(SettingsHandlersTest, EachControlStoresItsValueAtOnce) {
  for (const HandlerCase& test : kHandlerCases) {
    SCOPED_TRACE(test.control);
    SettingsProgram program;
    TController& c = program.Start();

    test.change(c);
    EXPECT_EQ(program.Stored(test.value, test.path), test.stored);
    EXPECT_EQ(program.sim.registry.Accesses().back().access, platform::RegistryAccess::Write);
    if (test.isCheckBox) {
      test.change(c);
      EXPECT_EQ(program.Stored(test.value, test.path), std::nullopt) << "cleared: deleted";
    }
    EXPECT_EQ(program.LogEntries().size(), 1u) << "only the dump";
  }
}

TEST(SettingsHandlersTest, EachControlLogsItsEntryWhenItsKeyCannotBeOpened) {
  for (const HandlerCase& test : kHandlerCases) {
    SCOPED_TRACE(test.control);
    SettingsProgram program;
    TController& c = program.Start();
    program.sim.registry.RefuseOpen(test.path);

    test.change(c);

    EXPECT_EQ(program.LogEntries().back(), program.Stamped(test.failure));
    EXPECT_EQ(program.Stored(test.value, test.path), std::nullopt);
  }
}

TEST(SettingsHandlersTest, ARefusedKeyStillLeavesTheUsersChoiceInEffectExceptForTheStep) {
  SettingsProgram program;
  program.sim.text.SetFaceWidthPercent("Arial", 200);
  TController& c = program.Start();
  program.sim.registry.RefuseOpen(kSettingsKey);

  c.CheckBox2.UserToggle();
  c.Edit1.SetText("00FF00");
  c.ComboBox3.UserSelect(1);
  c.ComboBox1.UserSelect(kFiftyPercent);

  EXPECT_TRUE(c.CheckBox2.Checked());
  EXPECT_EQ(c.trayIcon.Font().Color(), 0x00FF00);
  EXPECT_EQ(c.trayIcon.Font().Name(), "Arial");
  EXPECT_EQ(program.state.Step, 5) << "the step changes only with its stored value";
}

TEST(SettingsHandlersTest, TypingAColourStoresAndAppliesEveryKeystroke) {
  SettingsProgram program;
  TController& c = program.Start();
  ASSERT_EQ(c.trayIcon.Text(), "40");

  for (const char* text : {"", "0", "00", "00F", "00FF", "00FF0", "00FF00"}) {
    SCOPED_TRACE(text);
    c.Edit1.SetText(text);
    EXPECT_EQ(program.Stored("color"), text);
    EXPECT_EQ(c.trayIcon.Font().Color(), HexToColor(text));
    EXPECT_EQ(c.ColorDialog1.Color(), HexToColor(text));
  }
  EXPECT_EQ(c.trayIcon.Font().Color(), 0x00FF00);
}

TEST(SettingsHandlersTest, WithoutAnActiveDeviceTheColourAndFontAreOnlyStored) {
  SettingsProgram program{sim::SimMachine{}};
  TController& c = program.Start();

  c.Edit1.SetText("00FF00");
  c.ComboBox3.UserSelect(1);

  EXPECT_EQ(program.Stored("color"), "00FF00");
  EXPECT_EQ(program.Stored("font"), "Arial");
  EXPECT_EQ(c.trayIcon.Font().Color(), kColorWhite);
  EXPECT_EQ(c.trayIcon.Font().Name(), "Tahoma");
}

TEST(SettingsHandlersTest, TheColourPickerRewritesTheTextWhateverTheAnswer) {
  struct Case {
    const char* name;
    const char* text;
    std::optional<int32_t> answer;  // nullopt: Cancel
    int32_t shownWith;
    const char* result;
  };
  const Case cases[] = {
      {"cancelled", "ffffff", std::nullopt, 0xFFFFFF, "FFFFFF"},
      {"cancelled on an unreadable text", "zzz", std::nullopt, -1, "FFFFFF"},
      {"a colour chosen", "ffffff", 0x0080FF, 0xFFFFFF, "FF8000"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    SettingsProgram program;
    TController& c = program.Start();
    c.Edit1.SetText(test.text);
    program.sim.colorDialog.answer = test.answer;

    c.Button1.UserClick();

    ASSERT_EQ(program.sim.colorDialog.shownWith.size(), 1u);
    EXPECT_EQ(program.sim.colorDialog.shownWith[0], test.shownWith);
    EXPECT_EQ(c.Edit1.Text(), test.result);
    EXPECT_EQ(program.Stored("color"), test.result);
    EXPECT_EQ(c.trayIcon.Font().Color(), HexToColor(test.result));
  }
}

TEST(SettingsHandlersTest, ChoosingFiftyPercentMakesTheNextNotchMoveByFifty) {
  SettingsProgram program;
  program.Store("actmon", program.Key(kDellPnp));
  TController& c = program.Start();
  ASSERT_EQ(c.trayIcon.Text(), "70");

  c.ComboBox1.UserSelect(kFiftyPercent);
  EXPECT_EQ(program.state.Step, 50);
  EXPECT_EQ(program.Stored("step"), "50");

  const platform::ScreenRect icon = sim::SimNotificationArea::kDefaultIconRect;
  program.sim.pointer.MoveTo(icon.left + 4, icon.top + 4);
  program.sim.pointer.Wheel(-1);
  EXPECT_EQ(c.trayIcon.Text(), "50");
  program.sim.pointer.Wheel(-1);
  EXPECT_EQ(c.trayIcon.Text(), "0");
  program.sim.pointer.Wheel(1);
  EXPECT_EQ(c.trayIcon.Text(), "50");
}

TEST(SettingsHandlersTest, ChangingTheFontRefreshesTheHeightsAndAppliesTheOneForTheNumber) {
  // At 16 x 16 pixels Tahoma fits "100" at height 11 and two digits at 16; Arial, made twice as
  // wide, at 5 and 8.
  struct Case {
    int32_t brightness;
    const char* shown;
    int height;
  };
  for (const Case& test : {Case{40, "40", 8}, Case{100, "100", 5}}) {
    SCOPED_TRACE(test.shown);
    SettingsProgram program;
    program.sim.machine.panels[0].brightness = test.brightness;
    program.sim.text.SetFaceWidthPercent("Arial", 200);
    TController& c = program.Start();
    ASSERT_EQ(c.trayIcon.Text(), test.shown);
    ASSERT_EQ(program.state.HeightFor100, 11);

    c.ComboBox3.UserSelect(1);

    EXPECT_EQ(c.trayIcon.Font().Name(), "Arial");
    EXPECT_EQ(program.state.HeightFor100, 5);
    EXPECT_EQ(program.state.HeightForTwoDigits, 8);
    EXPECT_EQ(c.trayIcon.Font().Height(), test.height);
  }
}

TEST(SettingsHandlersTest, AutostartRoundTripReplacesAStaleValue) {
  SettingsProgram program;
  program.sim.registry.SetText(kRunKey, "Dimwell", "\"D:\\Old\\Dimwell.exe\"");
  TController& c = program.Start();
  ASSERT_FALSE(c.CheckBox1.Checked());
  EXPECT_EQ(program.Stored("Dimwell", kRunKey), "\"D:\\Old\\Dimwell.exe\"");

  c.CheckBox1.UserToggle();
  EXPECT_EQ(program.Stored("Dimwell", kRunKey), kQuotedExecutablePath);
  c.CheckBox1.UserToggle();
  EXPECT_EQ(program.Stored("Dimwell", kRunKey), std::nullopt);
  c.CheckBox1.UserToggle();
  EXPECT_EQ(program.Stored("Dimwell", kRunKey), kQuotedExecutablePath);
}

TEST(SettingsHandlersTest, NoHandlerActsWithoutStoreOrWhileClosing) {
  const auto touchEveryControl = [](TController& c) {
    for (ui::TCheckBox* box :
         {&c.CheckBox1, &c.CheckBox2, &c.CheckBox3, &c.CheckBox4, &c.CheckBox5, &c.CheckBox6}) {
      box->UserToggle();
    }
    c.Edit1.SetText("00FF00");
    c.Button1.UserClick();
    c.ComboBox1.UserSelect(kFiftyPercent);
    c.ComboBox2.UserSelect(3);
    c.ComboBox3.UserSelect(1);
  };

  SettingsProgram unstarted;
  unstarted.controller =
      std::make_unique<TController>(unstarted.sim.Seams(), unstarted.state, unstarted.application);
  touchEveryControl(unstarted.C());
  EXPECT_TRUE(unstarted.sim.registry.Accesses().empty());
  EXPECT_TRUE(unstarted.sim.colorDialog.shownWith.empty());

  SettingsProgram closing;
  TController& c = closing.Start();
  c.WMQueryEndSession();
  const size_t accesses = closing.sim.registry.Accesses().size();
  touchEveryControl(c);
  EXPECT_EQ(closing.sim.registry.Accesses().size(), accesses);
  EXPECT_TRUE(closing.sim.colorDialog.shownWith.empty());
  EXPECT_EQ(closing.state.Step, 5);
  EXPECT_EQ(c.trayIcon.Font().Color(), kColorWhite);
  EXPECT_EQ(c.trayIcon.Font().Name(), "Tahoma");
}

}  // namespace
}  // namespace dimwell::test
