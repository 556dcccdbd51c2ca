// Reading the stored settings at start-up: defaults, the values the program wrote, and values it
// cannot use.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "settings/settings_program.h"

namespace dimwell::test {
namespace {

using platform::RegistryValue;
using ::testing::ElementsAre;

// Both texts begin at the closing bracket because Stamped() supplies what stands before it, so a
// test can compare whole log entries.
constexpr const char* kSettingsReadFailure =
    "] ERROR! Getting setting values from the registry failed.";
constexpr const char* kAutorunReadFailure =
    "] ERROR! Getting the autorun value from the registry failed.";

// The number 1 would be a valid step, so a reader that took it despite the type would give step 1
// instead of the default 5.
const RegistryValue kDWordOne{RegistryValue::Type::DWord, "", 1};

TEST(SettingsStoreTest, FirstStartKeepsTheDesignDefaultsAndLogsNothing) {
  SettingsProgram program;
  AppController& c = program.Start();

  for (const ui::CheckBox* box : {&c.autostartBox, &c.syncBox, &c.trackBox, &c.modelNamesBox,
                                  &c.hideInactiveBox, &c.invertWheelBox}) {
    EXPECT_FALSE(box->Checked()) << box->Name();
  }
  EXPECT_EQ(c.colorEdit.Text(), "FFFFFF");
  EXPECT_EQ(c.trayIcon.Font().Color(), kColorWhite);
  EXPECT_EQ(c.stepList.Text(), "5%");
  EXPECT_EQ(program.C().CurrentSettings().step, 5);
  EXPECT_EQ(c.languageList.Text(), "System (auto)");
  EXPECT_EQ(c.fontList.Text(), "Tahoma");
  EXPECT_EQ(c.trayIcon.Font().Name(), "Tahoma");
  // The menu chose the lowest active device; that is all the registry got.
  EXPECT_EQ(program.state.activeKey, program.Key(kPanelPnp));
  // A default that is merely shown must not be written. The list leaves out "actmon", which the
  // menu's choice does store.
  for (const char* name :
       {"sync", "track", "model", "hide", "invert", "color", "step", "lang", "font"}) {
    EXPECT_FALSE(program.Stored(name)) << name;
  }
  EXPECT_FALSE(program.sim.registry.HasKey(kRunKey));
  // ASSERT ends the test here if the log is empty, as entry 0 is read next.
  ASSERT_EQ(program.LogEntries().size(), 1u);
  EXPECT_THAT(program.LogEntries()[0], ::testing::HasSubstr("] Dump:"));
}

TEST(SettingsStoreTest, StoredSettingsSetTheControlsAndStayAsTheyWere) {
  SettingsProgram program;
  for (const char* flag : {"sync", "track", "model", "hide", "invert"})
    program.Store(flag, "");
  program.Store("color", "00ff7f");
  program.Store("step", "10");
  // The language and the font are stored in another letter case than their list entries. The lists
  // must find them all the same and show their own spelling, "English" and "Arial".
  program.Store("lang", "english");
  program.Store("font", "ARIAL");
  const std::string dell = program.Key(kDellPnp);
  program.Store("actmon", dell);
  program.sim.registry.SetText(kRunKey, "Dimwell", kQuotedExecutablePath);

  AppController& c = program.Start();

  for (const ui::CheckBox* box : {&c.autostartBox, &c.syncBox, &c.trackBox, &c.modelNamesBox,
                                  &c.hideInactiveBox, &c.invertWheelBox}) {
    EXPECT_TRUE(box->Checked()) << box->Name();
  }
  EXPECT_EQ(c.colorEdit.Text(), "00ff7f");
  // The text gives red, green, blue, while the font colour holds blue in the high byte: 00, ff, 7f
  // becomes 0x7FFF00.
  EXPECT_EQ(c.trayIcon.Font().Color(), 0x7FFF00);
  EXPECT_EQ(program.C().CurrentSettings().step, 10);
  EXPECT_EQ(c.stepList.Text(), "10%");
  EXPECT_EQ(c.languageList.Text(), "English");
  EXPECT_EQ(c.fontList.Text(), "Arial");
  // Read before the first refresh of the indicator, which gave the icon the face.
  EXPECT_EQ(c.trayIcon.Font().Name(), "Arial");
  EXPECT_EQ(program.state.activeKey, dell);
  // The panel, which the menu would choose by default, shows 40 in the tests below. 70 therefore
  // proves that the icon follows the stored device.
  EXPECT_EQ(c.trayIcon.Text(), "70");

  // The window shows what was read without taking it for the user's change: nothing is written
  // back, and the stored values stay as they were.
  for (const sim::SimRegistry::Access& access : program.sim.registry.Accesses()) {
    // Only the Run key is held to no write access at all. For the program key the checks below
    // compare the contents with what was stored.
    EXPECT_FALSE(access.access == platform::RegistryAccess::Write && access.path == kRunKey);
  }
  for (const char* flag : {"sync", "track", "model", "hide", "invert"})
    EXPECT_EQ(program.Stored(flag), "") << flag;
  EXPECT_EQ(program.Stored("color"), "00ff7f");
  EXPECT_EQ(program.Stored("actmon"), dell);
  EXPECT_EQ(program.Stored("Dimwell", kRunKey), kQuotedExecutablePath);
  EXPECT_EQ(program.LogEntries().size(), 1u) << "only the dump";
}

TEST(SettingsStoreTest, TheStepIsAWholeNumberFromOneToAHundred) {
  struct Case {
    const char* stored;
    int step;
    // Empty when the step is in force but the list has no entry for it: 7 and 100 are used, yet
    // nothing is selected.
    const char* listText;
  };
  // 100 is the upper bound and still valid, while 0 and 101 lie just outside the range. The whole
  // text has to be the number, so a trailing "%" or a leading blank spoils it, and 99999999999,
  // too large for 32 bits, must be refused rather than wrapped to some other step.
  const Case cases[] = {
      {"7", 7, ""},  // a step the list does not offer
      {"50", 50, "50%"},
      {"100", 100, ""},
      // Unusable values are ignored like a missing one: the default holds.
      {"0", 5, "5%"},
      {"-5", 5, "5%"},
      {"abc", 5, "5%"},
      {"50%", 5, "5%"},
      {"99999999999", 5, "5%"},
      {"101", 5, "5%"},
      {"", 5, "5%"},
      {" 7", 5, "5%"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.stored);
    // A new program for each case, with its own registry, so that no step carries over from the
    // case before.
    SettingsProgram program;
    program.Store("step", test.stored);
    AppController& c = program.Start();
    EXPECT_EQ(program.C().CurrentSettings().step, test.step);
    EXPECT_EQ(c.stepList.Text(), test.listText);
    EXPECT_EQ(program.Stored("step"), test.stored) << "reading never rewrites the step";
  }
}

TEST(SettingsStoreTest, AValueOfAnotherTypeCountsAsAbsent) {
  SettingsProgram program;
  // The flags are left out on purpose: they count by presence, so a number would switch them on,
  // as EachFlagCountsByPresenceWhateverItsContent shows.
  for (const char* name : {"color", "step", "lang", "font", "actmon"})
    program.sim.registry.SetValue(kSettingsKey, name, kDWordOne);
  program.sim.registry.SetValue(kRunKey, "Dimwell", kDWordOne);

  AppController& c = program.Start();

  EXPECT_EQ(c.colorEdit.Text(), "FFFFFF");
  EXPECT_EQ(c.trayIcon.Font().Color(), kColorWhite);
  EXPECT_EQ(program.C().CurrentSettings().step, 5);
  EXPECT_EQ(c.stepList.Text(), "5%");
  EXPECT_EQ(c.languageList.Text(), "System (auto)");
  EXPECT_EQ(c.fontList.Text(), "Tahoma");
  EXPECT_EQ(program.state.activeKey, program.Key(kPanelPnp));
  EXPECT_FALSE(c.autostartBox.Checked());
  // A value of the wrong type is not a failed reading. The log has one entry, as after a first
  // start.
  EXPECT_EQ(program.LogEntries().size(), 1u);
}

TEST(SettingsStoreTest, AColourThatDoesNotParseIsKeptAndDrawsTheNumberInWhite) {
  // A second program with nothing stored serves as the reference: it draws the same number on the
  // same machine in the default white.
  SettingsProgram white;
  white.Start();
  SettingsProgram program;
  program.Store("color", "zzz");
  AppController& c = program.Start();

  EXPECT_EQ(c.colorEdit.Text(), "zzz");
  // -1 marks a text that is no colour. The edit field and the registry still keep the text itself.
  EXPECT_EQ(c.trayIcon.Font().Color(), -1);
  EXPECT_EQ(program.Stored("color"), "zzz");
  // The bitmaps can be compared only if both show the same number, so the text is made sure of
  // first.
  ASSERT_EQ(c.trayIcon.Text(), "40");
  EXPECT_EQ(c.trayIcon.TextBitmap(), white.C().trayIcon.TextBitmap());
}

TEST(SettingsStoreTest, TheStoredColourReachesTheTrayEvenWithoutAnActiveDevice) {
  // A default-built machine replaces the usual one, so start-up finds no device to make active.
  // The colour must not depend on there being one.
  SettingsProgram program{sim::SimMachine{}};
  program.Store("color", "FF8000");
  AppController& c = program.Start();
  EXPECT_EQ(c.colorEdit.Text(), "FF8000");
  EXPECT_EQ(c.trayIcon.Font().Color(), 0x0080FF);
}

TEST(SettingsStoreTest, AFontOrLanguageMatchingNoEntryLeavesItsListWithoutSelection) {
  SettingsProgram program;
  program.Store("font", "Comic Sans MS");
  program.Store("lang", "Klingon");
  AppController& c = program.Start();

  // An index of -1 means that no entry is selected; falling back to the default entry would hide
  // that the stored text matched nothing.
  EXPECT_EQ(c.fontList.ItemIndex(), -1);
  EXPECT_EQ(c.languageList.ItemIndex(), -1);
  // No face selected: the icon keeps its design face, and the number is still drawn.
  EXPECT_EQ(c.trayIcon.Font().Name(), kTrayDesignFont);
  EXPECT_EQ(c.trayIcon.Text(), "40");
  EXPECT_EQ(program.Stored("font"), "Comic Sans MS");
  EXPECT_EQ(program.Stored("lang"), "Klingon");
}

TEST(SettingsStoreTest, TheStoredActiveDeviceIsTakenOnlyWhenDiscoveredAndActive) {
  struct Case {
    const char* name;
    std::string stored;
    bool taken;
  };
  // This program is never started and only works out keys. The same path gives the same key in the
  // programs built for each case, so the keys can be stored there.
  SettingsProgram keys;
  const std::string dell = keys.Key(kDellPnp);
  std::string upperDell = dell;
  // toupper is undefined for negative values, which a plain char may hold, hence the cast to
  // unsigned char. The result differs from the real key in case only and shows that keys are
  // compared exactly.
  for (char& ch : upperDell)
    ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  const Case cases[] = {
      {"an active device", dell, true},
      {"the key in other case", upperDell, false},
      {"an inactive device", keys.Key(kProjectorPnp), false},
      {"a device not discovered", keys.Key("DISPLAY\\GONE000\\1&0&UID1"), false},
      {"no device", "", false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    SettingsProgram program;
    program.Store("actmon", test.stored);
    program.Start();
    // Otherwise the menu chooses the lowest active device, the panel, and stores it.
    const std::string expected = test.taken ? dell : program.Key(kPanelPnp);
    EXPECT_EQ(program.state.activeKey, expected);
    // A key that is not taken gets replaced in the registry, unlike an unknown font or language,
    // which stays stored.
    EXPECT_EQ(program.Stored("actmon"), expected);
    EXPECT_EQ(program.state.Devices().Count(), 4) << "no record made up for the stored key";
  }
}

TEST(SettingsStoreTest, EachFlagCountsByPresenceWhateverItsContent) {
  struct Flag {
    const char* value;
    // A pointer to member lets the table name a box before any controller exists; each run applies
    // it to its own controller.
    ui::CheckBox AppController::*box;
  };
  const Flag flags[] = {{"sync", &AppController::syncBox},
                        {"track", &AppController::trackBox},
                        {"model", &AppController::modelNamesBox},
                        {"hide", &AppController::hideInactiveBox},
                        {"invert", &AppController::invertWheelBox}};
  // "0", "off" and the number 0 would all mean off to a reader that looked at the content. Here
  // each of them must switch the flag on.
  const RegistryValue contents[] = {
      {RegistryValue::Type::Text, "", 0},
      {RegistryValue::Type::Text, "0", 0},
      {RegistryValue::Type::Text, "off", 0},
      {RegistryValue::Type::DWord, "", 0},
  };
  for (const Flag& flag : flags) {
    for (const RegistryValue& content : contents) {
      SCOPED_TRACE(std::string(flag.value) + " = '" + content.text + "'");
      SettingsProgram program;
      program.sim.registry.SetValue(kSettingsKey, flag.value, content);
      AppController& c = program.Start();
      // All five boxes are checked in each run, so a flag that also switched on a neighbour's box
      // would be noticed.
      for (const Flag& other : flags)
        EXPECT_EQ((c.*other.box).Checked(), other.value == flag.value) << other.value;
    }
  }
}

TEST(SettingsStoreTest, AutostartIsOnOnlyForTheQuotedPathOfThisExecutable) {
  struct Case {
    const char* name;
    std::optional<std::string> stored;  // nullopt: the Run key holds other programs only
    bool on;
  };
  // The comparison is text for text: missing quotes or another letter case turn the box off,
  // although Windows would find the same file.
  const Case cases[] = {
      {"this executable", kQuotedExecutablePath, true},
      {"without quotes", kExecutablePath, false},
      {"a moved executable", "\"D:\\Old\\Dimwell.exe\"", false},
      {"other letter case", "\"c:\\tools\\dimwell.exe\"", false},
      {"no value", std::nullopt, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    SettingsProgram program;
    // Another program's entry makes the Run key exist, so the last case tests a missing value and
    // not a missing key.
    program.sim.registry.SetText(kRunKey, "OneDrive", "\"C:\\OneDrive.exe\"");
    if (test.stored) program.sim.registry.SetText(kRunKey, "Dimwell", *test.stored);
    AppController& c = program.Start();
    EXPECT_EQ(c.autostartBox.Checked(), test.on);
    // With nothing stored both sides are nullopt, so this also shows that reading does not create
    // the value.
    EXPECT_EQ(program.Stored("Dimwell", kRunKey), test.stored) << "left as it was";
    EXPECT_EQ(program.LogEntries().size(), 1u);
  }
}

TEST(SettingsStoreTest, KeysThatCannotBeOpenedAreLoggedAndTheDefaultsStay) {
  SettingsProgram program;
  // The values differ from the defaults, so defaults on the controls can only mean that the keys
  // were not read.
  program.Store("sync", "");
  program.Store("font", "Arial");
  program.sim.registry.SetText(kRunKey, "Dimwell", kQuotedExecutablePath);
  program.sim.registry.RefuseOpen(kSettingsKey);
  program.sim.registry.RefuseOpen(kRunKey);

  AppController& c = program.Start();

  EXPECT_FALSE(c.autostartBox.Checked());
  EXPECT_FALSE(c.syncBox.Checked());
  EXPECT_EQ(c.fontList.Text(), "Tahoma");
  // Both readings of the program key fail; the autorun key is read in between.
  const auto& entries = program.LogEntries();
  // At least three, because later steps of start-up may log failures of their own. The check also
  // keeps begin() + 3 within the vector.
  ASSERT_GE(entries.size(), 3u);
  EXPECT_THAT(
      std::vector<std::string>(entries.begin(), entries.begin() + 3),
      ElementsAre(program.Stamped(kSettingsReadFailure), program.Stamped(kAutorunReadFailure),
                  program.Stamped(kSettingsReadFailure)));
}

TEST(SettingsStoreTest, NothingIsReadWithoutStoreOrWhileClosing) {
  SettingsProgram program;
  program.Store("sync", "");
  program.Store("step", "10");
  // The controller is built by hand instead of through Start(), so that both loading methods can
  // be called ahead of Startup().
  program.controller =
      std::make_unique<AppController>(program.sim.Seams(), program.sim.detector, program.state,
                                      program.application, program.settingsStore);
  AppController& c = program.C();
  c.LoadSettingsBeforeDiscovery();
  c.LoadSettingsAfterDiscovery();
  EXPECT_TRUE(program.sim.registry.Accesses().empty()) << "no Store yet";

  c.Startup();
  c.OnSessionEnding();
  // Stored only after start-up has done its reading, so a checked box at the end could come only
  // from the calls below.
  program.Store("track", "");
  // Start-up made accesses of its own, so the test looks for an unchanged count rather than for
  // none.
  const size_t accesses = program.sim.registry.Accesses().size();
  c.LoadSettingsBeforeDiscovery();
  c.LoadSettingsAfterDiscovery();
  EXPECT_EQ(program.sim.registry.Accesses().size(), accesses);
  EXPECT_FALSE(c.trackBox.Checked());
}

TEST(SettingsStoreTest, StartUpReadsAndTheLanguageListWrites) {
  using platform::RegistryAccess;
  SettingsProgram program;
  program.Store("sync", "");
  program.sim.registry.SetText(kRunKey, "Dimwell", kQuotedExecutablePath);

  AppController& c = program.Start();
  c.languageList.UserSelect(3);

  const auto& accesses = program.sim.registry.Accesses();
  // A set reduces the accesses to the modes used. Comparing it with exactly Read and Write rules
  // out a key opened in any other mode.
  std::set<RegistryAccess> modes;
  for (const auto& access : accesses)
    modes.insert(access.access);
  // Start-up also stores the device the menu chose, so Write in this set does not yet prove
  // anything about the list. The check of the last access does that.
  EXPECT_EQ(modes, (std::set<RegistryAccess>{RegistryAccess::Read, RegistryAccess::Write}));
  // front() and back() are undefined on an empty vector, so the test must stop here if nothing was
  // recorded.
  ASSERT_FALSE(accesses.empty());
  EXPECT_EQ(accesses.front().access, RegistryAccess::Read) << "start-up reads first";
  EXPECT_EQ(accesses.back().access, RegistryAccess::Write) << "the language list writes";
}

}  // namespace
}  // namespace dimwell::test
