// The settings window's handlers: what each control stores, what it changes at once, and what
// happens when its key cannot be opened.
#include <gtest/gtest.h>

#include <functional>

#include "core/utils.h"
#include "settings/settings_program.h"

namespace dimwell::test {
namespace {

// Begins with the closing bracket because Stamped puts the opening one and the time in front of
// it.
constexpr const char* kColorWriteFailure =
    "] ERROR! Writing the color value to the registry failed.";
// The Step list's entries.
constexpr int kFiftyPercent = 6;

// One control and what a change to it should do. The same rows drive two tests, one where the key
// opens and one where it is refused, so a new control needs only a new row to be covered by both.
struct HandlerCase {
  const char* control;
  std::string_view path;
  const char* value;
  std::function<void(AppController&)> change;  // what the user does
  const char* stored;
  bool isCheckBox;  // doing it again clears the box, which deletes the value
  const char* failure;
};

void Toggle(ui::CheckBox& box) {
  box.UserToggle();
}

// Every row gets a newly started program, so it can rely on an untouched control and on its value
// being absent beforehand. The order of the rows does not matter.
const HandlerCase kHandlerCases[] = {
    {"autostartBox", kRunKey, "Dimwell", [](AppController& c) { Toggle(c.autostartBox); },
     kQuotedExecutablePath, true, "] ERROR! Writing the autorun value to the registry failed."},
    {"syncBox", kSettingsKey, "sync", [](AppController& c) { Toggle(c.syncBox); }, "", true,
     "] ERROR! Writing the sync value to the registry failed."},
    {"trackBox", kSettingsKey, "track", [](AppController& c) { Toggle(c.trackBox); }, "", true,
     "] ERROR! Writing the track value to the registry failed."},
    {"modelNamesBox", kSettingsKey, "model", [](AppController& c) { Toggle(c.modelNamesBox); }, "",
     true, "] ERROR! Writing the model value to the registry failed."},
    {"hideInactiveBox", kSettingsKey, "hide", [](AppController& c) { Toggle(c.hideInactiveBox); },
     "", true, "] ERROR! Writing the hide value to the registry failed."},
    {"invertWheelBox", kSettingsKey, "invert", [](AppController& c) { Toggle(c.invertWheelBox); },
     "", true, "] ERROR! Writing the invert value to the registry failed."},
    {"colorEdit", kSettingsKey, "color", [](AppController& c) { c.colorEdit.SetText("FF8000"); },
     "FF8000", false, kColorWriteFailure},
    {"stepList", kSettingsKey, "step",
     [](AppController& c) { c.stepList.UserSelect(kFiftyPercent); }, "50", false,
     "] ERROR! Writing the step value to the registry failed."},
    {"languageList", kSettingsKey, "lang", [](AppController& c) { c.languageList.UserSelect(2); },
     "Українська", false, "] ERROR! Writing the lang value to the registry failed."},
    {"fontList", kSettingsKey, "font", [](AppController& c) { c.fontList.UserSelect(2); },
     "Trebuchet MS", false, "] ERROR! Writing the font value to the registry failed."},
};

TEST(SettingsHandlersTest, EachControlStoresItsValueAtOnce) {
  for (const HandlerCase& test : kHandlerCases) {
    SCOPED_TRACE(test.control);
    SettingsProgram program;
    AppController& c = program.Start();

    test.change(c);
    EXPECT_EQ(program.Stored(test.value, test.path), test.stored);
    // Stored looks into the registry without adding to the list of accesses, so the last entry is
    // still the handler's own write.
    EXPECT_EQ(program.sim.registry.Accesses().back().access, platform::RegistryAccess::Write);
    if (test.isCheckBox) {
      // The same action toggles the box back, so the value has to be gone rather than stored in
      // some other form.
      test.change(c);
      EXPECT_EQ(program.Stored(test.value, test.path), std::nullopt) << "cleared: deleted";
    }
    // The one entry comes from start-up; a store that succeeds adds nothing to the log.
    EXPECT_EQ(program.LogEntries().size(), 1u) << "only the dump";
  }
}

TEST(SettingsHandlersTest, EachControlLogsItsEntryWhenItsKeyCannotBeOpened) {
  for (const HandlerCase& test : kHandlerCases) {
    SCOPED_TRACE(test.control);
    SettingsProgram program;
    AppController& c = program.Start();
    // Refused only after the start, so that start-up runs normally and the handler is the first to
    // meet the closed key.
    program.sim.registry.RefuseOpen(test.path);

    test.change(c);

    // Stamped takes the simulated time of this moment, so the comparison has to come before
    // anything moves the clock.
    EXPECT_EQ(program.LogEntries().back(), program.Stamped(test.failure));
    EXPECT_EQ(program.Stored(test.value, test.path), std::nullopt);
  }
}

TEST(SettingsHandlersTest, ARefusedKeyStillLeavesTheUsersChoiceInEffectExceptForTheStep) {
  SettingsProgram program;
  program.sim.text.SetFaceWidthPercent("Arial", 200);
  AppController& c = program.Start();
  program.sim.registry.RefuseOpen(kSettingsKey);

  c.syncBox.UserToggle();
  c.colorEdit.SetText("00FF00");
  c.fontList.UserSelect(1);
  // The step is the exception: the other three choices take effect though nothing could be stored,
  // while this one leaves the step at 5.
  c.stepList.UserSelect(kFiftyPercent);

  EXPECT_TRUE(c.syncBox.Checked());
  // Green is the middle byte, so this number reads the same whether red or blue comes first.
  EXPECT_EQ(c.trayIcon.Font().Color(), 0x00FF00);
  EXPECT_EQ(c.trayIcon.Font().Name(), "Arial");
  EXPECT_EQ(program.C().CurrentSettings().step, 5) << "the step changes only with its stored value";
}

TEST(SettingsHandlersTest, TypingAColourStoresAndAppliesEveryKeystroke) {
  SettingsProgram program;
  AppController& c = program.Start();
  // Makes sure that a device is active, because without one a colour is stored but not applied to
  // the icon.
  ASSERT_EQ(c.trayIcon.Text(), "40");

  // Unfinished texts count as well: each is stored exactly as typed, and the icon and the colour
  // dialog both take whatever HexToColor makes of it.
  for (const char* text : {"", "0", "00", "00F", "00FF", "00FF0", "00FF00"}) {
    SCOPED_TRACE(text);
    c.colorEdit.SetText(text);
    EXPECT_EQ(program.Stored("color"), text);
    EXPECT_EQ(c.trayIcon.Font().Color(), HexToColor(text));
    EXPECT_EQ(c.colorDialog.Color(), HexToColor(text));
  }
  EXPECT_EQ(c.trayIcon.Font().Color(), 0x00FF00);
}

TEST(SettingsHandlersTest, WithoutAnActiveDeviceTheColourAndFontAreOnlyStored) {
  // A PC without panels or desktop monitors, so no device can become active.
  SettingsProgram program{sim::SimMachine{}};
  AppController& c = program.Start();

  c.colorEdit.SetText("00FF00");
  c.fontList.UserSelect(1);

  EXPECT_EQ(program.Stored("color"), "00FF00");
  EXPECT_EQ(program.Stored("font"), "Arial");
  // White and Tahoma are what the icon had before, so neither choice reached it.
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
  // The text has red first while the colour number has red in its lowest byte: the answer 0x0080FF
  // is red FF, green 80 and blue 00, written as FF8000. Cancel rewrites the text too, turning
  // "ffffff" into capitals. The unreadable "zzz" opens the dialog with -1 and comes back as
  // FFFFFF.
  const Case cases[] = {
      {"cancelled", "ffffff", std::nullopt, 0xFFFFFF, "FFFFFF"},
      {"cancelled on an unreadable text", "zzz", std::nullopt, -1, "FFFFFF"},
      {"a colour chosen", "ffffff", 0x0080FF, 0xFFFFFF, "FF8000"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    SettingsProgram program;
    AppController& c = program.Start();
    c.colorEdit.SetText(test.text);
    // Has to be set before the click, which shows the dialog and handles its answer before it
    // returns.
    program.sim.colorDialog.answer = test.answer;

    c.colorButton.UserClick();

    ASSERT_EQ(program.sim.colorDialog.shownWith.size(), 1u);
    EXPECT_EQ(program.sim.colorDialog.shownWith[0], test.shownWith);
    EXPECT_EQ(c.colorEdit.Text(), test.result);
    EXPECT_EQ(program.Stored("color"), test.result);
    EXPECT_EQ(c.trayIcon.Font().Color(), HexToColor(test.result));
  }
}

TEST(SettingsHandlersTest, ChoosingFiftyPercentMakesTheNextNotchMoveByFifty) {
  SettingsProgram program;
  // Stored before the start, which picks the active device from it; the 70 on the icon confirms
  // that this is the Dell and not the panel at 40.
  program.Store("actmon", program.Key(kDellPnp));
  AppController& c = program.Start();
  ASSERT_EQ(c.trayIcon.Text(), "70");

  c.stepList.UserSelect(kFiftyPercent);
  EXPECT_EQ(program.C().CurrentSettings().step, 50);
  EXPECT_EQ(program.Stored("step"), "50");

  const platform::ScreenRect icon = sim::SimNotificationArea::kDefaultIconRect;
  // Moves the pointer inside the icon's rectangle before the wheel turns.
  program.sim.pointer.MoveTo(icon.left + 4, icon.top + 4);
  // The first notch from 70 lands on 50, not on 20: the level goes to the next multiple of the
  // step. From there the notches move by the full 50, down to 0 and back.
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
  // The number on the icon picks the height: "40" has two digits and gets 8, "100" has three and
  // gets 5. Both heights are measured again in either case, since the brightness may gain or lose
  // a digit later.
  for (const Case& test : {Case{40, "40", 8}, Case{100, "100", 5}}) {
    SCOPED_TRACE(test.shown);
    SettingsProgram program;
    program.sim.machine.panels[0].brightness = test.brightness;
    program.sim.text.SetFaceWidthPercent("Arial", 200);
    AppController& c = program.Start();
    ASSERT_EQ(c.trayIcon.Text(), test.shown);
    // Tahoma's height before the change, so that the 5 below can only come from measuring Arial.
    ASSERT_EQ(program.state.heightForThreeDigits, 11);

    c.fontList.UserSelect(1);

    EXPECT_EQ(c.trayIcon.Font().Name(), "Arial");
    EXPECT_EQ(program.state.heightForThreeDigits, 5);
    EXPECT_EQ(program.state.heightForTwoDigits, 8);
    EXPECT_EQ(c.trayIcon.Font().Height(), test.height);
  }
}

TEST(SettingsHandlersTest, AutostartRoundTripReplacesAStaleValue) {
  SettingsProgram program;
  program.sim.registry.SetText(kRunKey, "Dimwell", "\"D:\\Old\\Dimwell.exe\"");
  AppController& c = program.Start();
  // A value that names another path leaves the box clear, and start-up does not touch it.
  ASSERT_FALSE(c.autostartBox.Checked());
  EXPECT_EQ(program.Stored("Dimwell", kRunKey), "\"D:\\Old\\Dimwell.exe\"");

  // The box was clear, so the first toggle checks it and overwrites the old path; the second
  // deletes the value and the third writes it again.
  c.autostartBox.UserToggle();
  EXPECT_EQ(program.Stored("Dimwell", kRunKey), kQuotedExecutablePath);
  c.autostartBox.UserToggle();
  EXPECT_EQ(program.Stored("Dimwell", kRunKey), std::nullopt);
  c.autostartBox.UserToggle();
  EXPECT_EQ(program.Stored("Dimwell", kRunKey), kQuotedExecutablePath);
}

TEST(SettingsHandlersTest, NoHandlerActsWithoutStoreOrWhileClosing) {
  // Used for both halves of the test, so a control added to the window should be added here too.
  // The colour button matters most: a handler that acted would show its dialog.
  const auto touchEveryControl = [](AppController& c) {
    for (ui::CheckBox* box : {&c.autostartBox, &c.syncBox, &c.trackBox, &c.modelNamesBox,
                              &c.hideInactiveBox, &c.invertWheelBox}) {
      box->UserToggle();
    }
    c.colorEdit.SetText("00FF00");
    c.colorButton.UserClick();
    c.stepList.UserSelect(kFiftyPercent);
    c.languageList.UserSelect(3);
    c.fontList.UserSelect(1);
  };

  SettingsProgram unstarted;
  // Constructs the controller directly instead of calling Start, so its controls exist but the
  // start-up steps have not run.
  unstarted.controller = std::make_unique<AppController>(
      unstarted.sim.Seams(), unstarted.sim.detector, unstarted.state, unstarted.application,
      unstarted.settingsStore);
  touchEveryControl(unstarted.C());
  EXPECT_TRUE(unstarted.sim.registry.Accesses().empty());
  EXPECT_TRUE(unstarted.sim.colorDialog.shownWith.empty());

  SettingsProgram closing;
  AppController& c = closing.Start();
  c.OnSessionEnding();
  // Counted after the session has ended, so that any access made by the closing itself is not
  // blamed on the controls.
  const size_t accesses = closing.sim.registry.Accesses().size();
  touchEveryControl(c);
  EXPECT_EQ(closing.sim.registry.Accesses().size(), accesses);
  EXPECT_TRUE(closing.sim.colorDialog.shownWith.empty());
  // The step, colour and font still have their starting values, so the handlers changed nothing in
  // memory either.
  EXPECT_EQ(closing.C().CurrentSettings().step, 5);
  EXPECT_EQ(c.trayIcon.Font().Color(), kColorWhite);
  EXPECT_EQ(c.trayIcon.Font().Name(), "Tahoma");
}

}  // namespace
}  // namespace dimwell::test
