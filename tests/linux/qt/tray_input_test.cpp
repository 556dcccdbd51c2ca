// The tray host's reports as the program's logic hears them: wheel turns over the icon in the
// host's own sign convention, button releases, and the menu handed to the host whenever the
// program builds it, with the choice played back afterwards.
#include "platform/linux/qt/tray_input.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dimwell::linux_qt {
namespace {

using platform::MenuEntry;
using platform::MouseButton;
using platform::ScreenPoint;

// Each row gives caption, checked, enabled. The first row starts checked and the second disabled,
// so that a test can flip either flag and get a menu that differs from this one in that flag
// alone.
const std::vector<MenuEntry> kMenu = {{"1. Display", true, true},
                                      {"2. Monitor", false, false},
                                      {"-", false, true},
                                      {"Settings", false, true},
                                      {"Exit", false, true}};

// Behaves as the program's logic does: a right-button release shows its current menu.
class LogicStandIn final : public platform::NotificationAreaListener {
 public:
  explicit LogicStandIn(TrayInput& input) : input_(input) {}

  void OnIconMouseMove(ScreenPoint at) override { moves.push_back(at); }
  void OnWheelOverIcon(int turned) override { notches.push_back(turned); }
  void OnIconMouseUp(MouseButton button, ScreenPoint at) override {
    ups.push_back(button);
    upsAt.push_back(at);
    // This calls back into TrayInput while it is still delivering the release, so the answer is in
    // `chosen` before ButtonUp or MenuChosen returns. Left and middle releases are noted but open
    // nothing.
    if (button == MouseButton::Right && menuOpens) chosen.push_back(input_.ShowPopupMenu(menu));
  }
  void OnTaskbarCreated() override {}

  std::vector<MenuEntry> menu = kMenu;
  bool menuOpens = true;
  std::vector<ScreenPoint> moves;
  std::vector<MouseButton> ups;
  std::vector<ScreenPoint> upsAt;
  // A choice that was dropped leaves a nullopt here, while a menu that never opened leaves no
  // element at all; the tests tell the two apart by value and by size.
  std::vector<std::optional<size_t>> chosen;
  std::vector<int> notches;

 private:
  TrayInput& input_;
};

class TrayInputTest : public testing::Test {
 protected:
  // The body runs once all members exist, so the listener handed over is complete.
  TrayInputTest() { input_.SetListener(&logic_); }

  // Members are built in the order declared: the two vectors must come before `input_`, whose
  // callbacks write to them, and `logic_` after it, because it takes a reference to it.
  std::vector<std::vector<MenuEntry>> fills_;
  std::vector<std::string> reports_;
  TrayInput input_{[this](const std::vector<MenuEntry>& e) { fills_.push_back(e); },
                   [this](std::string_view line) { reports_.emplace_back(line); }};
  LogicStandIn logic_{input_};
};

// Compares entry by entry, order included. The sizes are checked first, which keeps b[i] in range
// when `b` is the shorter list.
bool Same(const std::vector<MenuEntry>& a, const std::vector<MenuEntry>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].caption != b[i].caption || a[i].checked != b[i].checked ||
        a[i].enabled != b[i].enabled) {
      return false;
    }
  }
  return true;
}

// A notch is 120 units, and any part of one rounds away from zero: 121 gives 2 and -241 gives -3,
// while 0 stays 0.
TEST(WheelNotchesTest, PartsOfANotchCountAsOne) {
  struct Case {
    int delta;
    int notches;
  };
  for (const Case c :
       {Case{0, 0}, Case{1, 1}, Case{119, 1}, Case{120, 1}, Case{121, 2}, Case{240, 2},
        Case{-1, -1}, Case{-120, -1}, Case{-240, -2}, Case{-241, -3}}) {
    EXPECT_EQ(WheelNotches(c.delta), c.notches) << c.delta;
  }
}

// Read from the hosts' sources: Qt hosts pass Qt's wheel delta (+120 away from the user),
// xfce4-panel GTK's scroll delta rounded to at least 1 (positive towards the user).
TEST(WheelConventionTest, EachHostsDeltaBecomesNotchesAwayFromTheUser) {
  struct Case {
    const char* host;  // the command line, NUL-separated as /proc/PID/cmdline
    std::string_view commandLine;
    int delta;
    int notches;
  };
  using namespace std::string_view_literals;
  // The sv suffix keeps the NULs inside the text; a plain C string would end at the first. The
  // pieces are split after "\0" where a digit follows, as "\0" and "16777223" in one literal would
  // be read as the octal escape \016.
  const std::string_view wrapper =
      "/usr/lib/x86_64-linux-gnu/xfce4/panel/wrapper-2.0\0/usr/lib/x86_64-linux-gnu/xfce4/panel/"
      "plugins/libsystray.so\0"
      "6\0"
      "16777223\0systray\0Status Tray Plugin\0"sv;
  // For the xfce hosts the sign is turned round, and a delta of 3 still makes a single notch, -1.
  // The wrapper's command line counts as xfce although its program is not called xfce4-panel.
  for (const Case& c : {
           Case{"lxqt-panel, away", "lxqt-panel\0"sv, 120, 1},
           Case{"lxqt-panel, towards", "lxqt-panel\0"sv, -120, -1},
           Case{"plasmashell, away", "/usr/bin/plasmashell\0"sv, 120, 1},
           Case{"xfce4-panel, away", "xfce4-panel\0"sv, -1, 1},
           Case{"xfce4-panel, towards", "/usr/bin/xfce4-panel\0"sv, 1, -1},
           Case{"xfce4-panel, fast towards", "xfce4-panel\0"sv, 3, -1},
           Case{"xfce's plugin wrapper, away", wrapper, -1, 1},
           Case{"unknown host: Qt's", "some-bar\0"sv, 120, 1},
           Case{"unreadable: Qt's", ""sv, -120, -1},
       }) {
    // The label is printed on failure because several cases share a command line and differ only
    // in their delta.
    EXPECT_EQ(NotchesAwayFromUser(c.delta, ConventionOfHost(c.commandLine)), c.notches) << c.host;
  }
}

TEST_F(TrayInputTest, WheelTurnsReachTheLogicAsTheyAreWithoutAnyPointerMovement) {
  // Wheel takes notches that are already counted and signed, not a host's raw delta. A turn of 0
  // is passed on as well.
  input_.Wheel(1);
  input_.Wheel(-2);
  input_.Wheel(0);
  EXPECT_EQ(logic_.notches, (std::vector<int>{1, -2, 0}));
  EXPECT_TRUE(logic_.moves.empty()) << "a turn is no movement over the icon";
  EXPECT_TRUE(logic_.ups.empty());
}

// A turn that comes before SetListener is dropped and not kept for later: of 1 and then -1, the
// listener hears only -1.
TEST(TrayInputListenerTest, WheelTurnsBeforeAnyListenerGoNowhere) {
  TrayInput input([](const std::vector<MenuEntry>&) {}, [](std::string_view) {});
  input.Wheel(1);
  LogicStandIn logic(input);
  input.SetListener(&logic);
  input.Wheel(-1);
  EXPECT_EQ(logic.notches, (std::vector<int>{-1}));
}

TEST_F(TrayInputTest, ButtonsReachTheLogicAtTheirPoint) {
  input_.ButtonUp(MouseButton::Left, {1, 2});
  input_.ButtonUp(MouseButton::Middle, {3, 4});
  EXPECT_EQ(logic_.ups, (std::vector<MouseButton>{MouseButton::Left, MouseButton::Middle}));
  EXPECT_EQ(logic_.upsAt, (std::vector<ScreenPoint>{{1, 2}, {3, 4}}));
}

TEST_F(TrayInputTest, EveryBuiltMenuGoesToTheHostWithoutAClick) {
  // MenuChanged hands the list to the fill callback at once and keeps it as Shown(), the menu a
  // later choice is measured against.
  input_.MenuChanged(kMenu);
  ASSERT_EQ(fills_.size(), 1u);
  EXPECT_TRUE(Same(fills_[0], kMenu));
  EXPECT_TRUE(Same(input_.Shown(), kMenu));
  EXPECT_TRUE(logic_.ups.empty()) << "no click is played to fill it";
}

TEST_F(TrayInputTest, ChoiceIsPlayedBackWhenTheMenuIsUnchanged) {
  input_.MenuChanged(kMenu);
  input_.MenuChosen(3, {7, 8});
  EXPECT_EQ(logic_.chosen.back(), std::optional<size_t>(3));
  EXPECT_TRUE(reports_.empty());
  // The pending choice is spent; a second one is played on its own.
  input_.MenuChosen(4, {7, 8});
  EXPECT_EQ(logic_.chosen.back(), std::optional<size_t>(4)) << "same menu as shown";
}

TEST_F(TrayInputTest, ChoiceIsDroppedWhenTheMenuChangedMeanwhile) {
  struct Change {
    const char* what;
    void (*apply)(std::vector<MenuEntry>&);
  };
  const Change changes[] = {
      {"caption", [](std::vector<MenuEntry>& m) { m[1].caption = "2. Monitor DELL"; }},
      {"check", [](std::vector<MenuEntry>& m) { m[0].checked = false; }},
      {"enabled", [](std::vector<MenuEntry>& m) { m[1].enabled = true; }},
      {"entry gone", [](std::vector<MenuEntry>& m) { m.erase(m.begin()); }},
      {"entry added",
       [](std::vector<MenuEntry>& m) {
         m.push_back({"Restart", false, true});
       }},
  };
  // Each round first puts both sides back to kMenu and then changes only the logic's copy, so
  // exactly one difference is tested at a time.
  for (const Change& change : changes) {
    logic_.menu = kMenu;
    input_.MenuChanged(kMenu);
    change.apply(logic_.menu);
    reports_.clear();
    // Entry 0 is chosen even where row 1 changed or a row was added at the end: one difference
    // anywhere drops the choice, not only one in the chosen row.
    input_.MenuChosen(0, {0, 0});
    EXPECT_EQ(logic_.chosen.back(), std::nullopt) << change.what;
    EXPECT_EQ(reports_.size(), 1u) << change.what;
  }
}

TEST_F(TrayInputTest, ChoiceBeyondTheMenuIsDropped) {
  input_.MenuChanged(kMenu);
  // The size, 5, is the first index past the last entry, 4. Both menus are equal here, so only the
  // range can be the cause of the drop.
  input_.MenuChosen(kMenu.size(), {0, 0});
  EXPECT_EQ(logic_.chosen.back(), std::nullopt);
  EXPECT_EQ(reports_.size(), 1u);
}

TEST_F(TrayInputTest, BusyProgramDropsAChoiceWithWord) {
  input_.MenuChanged(kMenu);
  logic_.menuOpens = false;  // starting, or rebuilding its menu
  // The release reaches the logic but ShowPopupMenu is never called, so nothing takes the choice
  // and `chosen` stays empty. The report therefore has to come from MenuChosen itself.
  input_.MenuChosen(0, {0, 0});
  EXPECT_EQ(logic_.chosen.size(), 0u);
  EXPECT_EQ(reports_.size(), 1u);
}

TEST_F(TrayInputTest, MenuOpenedOutsideTheHostsRequestShowsNothing) {
  // No choice is pending here, so the call returns at once with nothing, and it does not hand its
  // menu to the host either.
  EXPECT_EQ(input_.ShowPopupMenu(kMenu), std::nullopt);
  EXPECT_TRUE(fills_.empty());
}

}  // namespace
}  // namespace dimwell::linux_qt
