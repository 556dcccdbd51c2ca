/*
 * Exercises the simulated notification area, mouse hook and pointer together. A move or button
 * release made through the pointer passes the installed hooks first, newest first, and if no hook
 * swallows it the area tells its listener, provided the point lies inside the rectangle of a shown
 * icon. Wheel turns sent by a host enter the area directly and bypass the hooks. The area also
 * logs the shell calls it gets, accepted or not, so the tests can check both the outcome and the
 * order.
 */
#include "platform/sim/sim_tray.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace dimwell::sim {
namespace {

using platform::MenuEntry;
using platform::MouseButton;
using platform::ScreenPoint;
using ShellCall = SimNotificationArea::ShellCall;

constexpr platform::ScreenRect kRect = SimNotificationArea::kDefaultIconRect;
// Four pixels in from the top left corner, so a lost event in the tests below cannot be blamed on
// the rectangle's edge.
constexpr ScreenPoint kOnIcon{kRect.left + 4, kRect.top + 4};

// What the icon's listener was told, in order.
struct RecordingListener : platform::NotificationAreaListener {
  void OnIconMouseMove(ScreenPoint at) override { events.push_back("move " + Text(at)); }
  void OnIconMouseUp(MouseButton button, ScreenPoint at) override {
    // The button is written as its enum value, so a release of the right button at 5,6 reads "up 1
    // 5,6".
    events.push_back("up " + std::to_string(static_cast<int>(button)) + " " + Text(at));
  }
  void OnWheelOverIcon(int notches) override {
    events.push_back("wheel " + std::to_string(notches));
  }
  void OnTaskbarCreated() override { events.push_back("taskbar"); }
  static std::string Text(ScreenPoint at) {
    return std::to_string(at.x) + "," + std::to_string(at.y);
  }
  std::vector<std::string> events;
};

// The pointer keeps using the area, hook and loop it is given, so these are declared before it.
// The icon is already shown when a test body starts, and the listener has heard nothing yet.
struct SimTrayTest : ::testing::Test {
  SimTrayTest() {
    area.SetListener(&listener);
    area.AddIcon(ArgbImage(16, 16));
  }

  SimEventLoop loop;
  SimNotificationArea area;
  SimMouseHook hook;
  SimPointer pointer{area, hook, loop};
  RecordingListener listener;
};

TEST(SimNotificationAreaTest, IconCallsAreRefusedAsTheShellRefusesThem) {
  SimNotificationArea area;
  const ArgbImage picture(16, 16);
  EXPECT_FALSE(area.ModifyIcon(picture));
  EXPECT_FALSE(area.DeleteIcon());
  EXPECT_FALSE(area.IconRect());
  EXPECT_TRUE(area.AddIcon(picture));
  EXPECT_FALSE(area.AddIcon(picture));
  EXPECT_EQ(area.IconRect()->left, kRect.left);
  // With the shell stopped, calls on an existing icon fail and leave it in place. That is why the
  // same delete succeeds once the shell runs again.
  area.shellRunning = false;
  EXPECT_FALSE(area.ModifyIcon(picture));
  EXPECT_FALSE(area.DeleteIcon());
  EXPECT_TRUE(area.IconShown());
  area.shellRunning = true;
  EXPECT_TRUE(area.DeleteIcon());
  EXPECT_FALSE(area.IconShown());
  // Refused calls are logged too: two before the first add, two adds, two while the shell was down
  // and the final delete make seven. Asking for the rectangle is not logged.
  EXPECT_EQ(area.Calls().size(), 7u);
  EXPECT_EQ(area.CountCalls(ShellCall::AddIcon), 2u);
  // Entry 1 is the delete tried before any icon existed.
  EXPECT_FALSE(area.Calls()[1].accepted);
}

TEST_F(SimTrayTest, TaskbarCreatedEmptiesTheAreaAndTellsTheListener) {
  area.TaskbarCreated();
  EXPECT_FALSE(area.IconShown());
  EXPECT_TRUE(area.IconImage().Empty());
  EXPECT_EQ(listener.events, std::vector<std::string>{"taskbar"});
}

// The area drops a host's wheel turn once the icon is deleted, so the third turn leaves no event.
TEST_F(SimTrayTest, AHostsWheelTurnReachesTheListenerOnlyWhileTheIconIsShown) {
  area.HostWheel(2);
  area.HostWheel(-1);
  area.DeleteIcon();
  area.HostWheel(1);
  EXPECT_EQ(listener.events, (std::vector<std::string>{"wheel 2", "wheel -1"}));
  EXPECT_EQ(hook.InstallAttempts(), 0) << "no hook is involved";
}

TEST_F(SimTrayTest, PointerEventsReachTheListenerOnlyInsideTheIconRectangle) {
  struct Case {
    ScreenPoint at;
    bool delivered;
  };
  // The rectangle is half open: left and top belong to it, right and bottom do not. The pixel at
  // right - 1, bottom - 1 is the last one that counts.
  const Case cases[] = {
      {{kRect.left, kRect.top}, true},          {{kRect.right - 1, kRect.bottom - 1}, true},
      {{kRect.right, kRect.top}, false},        {{kRect.left, kRect.bottom}, false},
      {{kRect.left - 1, kRect.top + 1}, false},
  };
  for (const Case& c : cases) {
    const std::string where = RecordingListener::Text(c.at);
    SCOPED_TRACE(where);
    // The listener collects across cases, so its record is emptied before each one.
    listener.events.clear();
    pointer.MoveTo(c.at.x, c.at.y);
    // A release takes no position of its own; it happens wherever the last move left the pointer.
    pointer.ButtonUp(MouseButton::Right);
    const std::vector<std::string> expected = {"move " + where, "up 1 " + where};
    EXPECT_EQ(listener.events, c.delivered ? expected : std::vector<std::string>{});
  }
}

TEST_F(SimTrayTest, NothingIsOverAnIconThatIsNotShownOrCannotBeLocated) {
  // Two separate reasons for silence: first the icon is shown but has no known rectangle, then the
  // rectangle is back but the icon is deleted.
  area.iconRect.reset();
  pointer.MoveTo(kOnIcon.x, kOnIcon.y);
  area.iconRect = kRect;
  area.DeleteIcon();
  pointer.MoveTo(kOnIcon.x, kOnIcon.y);
  EXPECT_TRUE(listener.events.empty());
  // The rectangle is set again at this point, yet the query answers nothing because no icon is
  // shown.
  EXPECT_FALSE(area.IconRect());
}

TEST_F(SimTrayTest, HookProceduresSeeEveryEventWithPositionAndWheelNotches) {
  using Kind = platform::MouseEvent::Kind;
  std::vector<platform::MouseEvent> seen;
  const platform::HookHandle handle = hook.Install([&](const platform::MouseEvent& event) {
    seen.push_back(event);
    return platform::HookAnswer::Pass;
  });
  // Zero is the answer of a refused install, so a real handle must differ from it.
  ASSERT_NE(handle, 0u);
  pointer.MoveTo(5, 6);
  // The result of a wheel turn tells whether a hook swallowed it; this hook passes everything on,
  // hence false.
  EXPECT_FALSE(pointer.Wheel(-1));
  pointer.Wheel(2);
  pointer.ButtonUp(MouseButton::Middle);

  ASSERT_EQ(seen.size(), 4u);
  const Kind kinds[] = {seen[0].kind, seen[1].kind, seen[2].kind, seen[3].kind};
  // Button releases have no kind of their own in a hook event and arrive as Other.
  EXPECT_THAT(kinds, ::testing::ElementsAre(Kind::Move, Kind::Wheel, Kind::Wheel, Kind::Other));
  EXPECT_EQ(seen[0].at.x, 5);
  // The release reports y = 6 from the move to 5,6, three events earlier.
  EXPECT_EQ(seen[3].at.y, 6);
  EXPECT_EQ(seen[1].notches, -1);
  EXPECT_EQ(seen[2].notches, 2);
  // Each pass is recorded with the handle of the hook that made it, in the same order as the
  // events.
  ASSERT_EQ(hook.PassedOnEvents().size(), 4u);
  EXPECT_EQ(hook.PassedOnEvents()[1].hook, handle);
  EXPECT_EQ(hook.PassedOnEvents()[1].event.kind, Kind::Wheel);
  EXPECT_EQ(hook.PassedOnEvents()[1].event.notches, -1);
}

TEST_F(SimTrayTest, ASwallowedEventReachesNeitherOlderHooksNorTheIcon) {
  int olderCalls = 0;
  hook.Install([&](const platform::MouseEvent&) {
    ++olderCalls;
    return platform::HookAnswer::Pass;
  });
  // Installed last, so it runs first and its answer keeps the older hook from being called.
  hook.Install([](const platform::MouseEvent&) { return platform::HookAnswer::Swallow; });
  pointer.MoveTo(kOnIcon.x, kOnIcon.y);
  // True because the turn was swallowed.
  EXPECT_TRUE(pointer.Wheel(1));
  pointer.ButtonUp(MouseButton::Left);
  EXPECT_EQ(olderCalls, 0);
  EXPECT_TRUE(listener.events.empty());
  EXPECT_TRUE(hook.PassedOnEvents().empty());
}

TEST_F(SimTrayTest, AHookMayRemoveItselfWhileItRuns) {
  platform::HookHandle handle = 0;
  int calls = 0;
  // The procedure captures the handle by reference: it is assigned when Install returns, before
  // the first event can run the procedure. The simulation must survive the removal of the hook it
  // is calling, and the second move then finds no hook.
  handle = hook.Install([&](const platform::MouseEvent&) {
    ++calls;
    EXPECT_TRUE(hook.Remove(handle));
    return platform::HookAnswer::Pass;
  });
  pointer.MoveTo(1, 1);
  pointer.MoveTo(2, 2);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(hook.InstalledCount(), 0u);
  EXPECT_FALSE(hook.Remove(handle));
}

TEST(SimMouseHookTest, RefusedInstallAnswersZeroAndCountsTheAttempt) {
  SimMouseHook hook;
  hook.refuseInstall = true;
  // A refused attempt returns zero and still counts, so one refusal and one success give two
  // attempts but one installed hook.
  EXPECT_EQ(hook.Install([](const platform::MouseEvent&) { return platform::HookAnswer::Pass; }),
            0u);
  hook.refuseInstall = false;
  const platform::HookHandle handle =
      hook.Install([](const platform::MouseEvent&) { return platform::HookAnswer::Pass; });
  EXPECT_TRUE(hook.IsInstalled(handle));
  EXPECT_EQ(hook.InstallAttempts(), 2);
  EXPECT_EQ(hook.InstalledCount(), 1u);
}

// Both ways end with the hook gone and Remove failing, but they differ before that. A dropped hook
// misses the first move, while one whose removal is refused still sees it and stops being called
// only after the failed Remove.
TEST(SimMouseHookTest, AHookTheSystemDroppedOrWouldNotRemoveIsGoneAndItsRemoveFails) {
  struct Case {
    const char* name;
    std::function<void(SimMouseHook&, platform::HookHandle)> system;
    int callsBeforeRemove;
    uint32_t error;
  };
  const Case cases[] = {
      {"dropped", [](SimMouseHook& hook, platform::HookHandle handle) { hook.Drop(handle); }, 0,
       kErrorInvalidHookHandle},
      {"removal refused",
       [](SimMouseHook& hook, platform::HookHandle) { hook.refuseRemove = true; }, 1,
       kErrorAccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own objects, because refuseRemove would otherwise stay set for the next
    // one.
    SimEventLoop loop;
    SimNotificationArea area;
    SimMouseHook hook;
    SimPointer pointer(area, hook, loop);
    int calls = 0;
    const platform::HookHandle handle = hook.Install([&](const platform::MouseEvent&) {
      ++calls;
      return platform::HookAnswer::Pass;
    });
    c.system(hook, handle);

    pointer.MoveTo(1, 1);
    EXPECT_EQ(calls, c.callsBeforeRemove);
    EXPECT_FALSE(hook.Remove(handle));
    EXPECT_EQ(hook.LastError(), c.error);
    pointer.MoveTo(2, 2);
    EXPECT_EQ(calls, c.callsBeforeRemove) << "the hook is gone all the same";
    EXPECT_FALSE(hook.IsInstalled(handle));
  }
}

TEST(SimNotificationAreaTest, PopupMenuComesAfterTheForegroundAndAnswersOnlyPickableEntries) {
  const std::vector<MenuEntry> entries = {
      {"1. Display", true, true}, {"2. Monitor", false, false}, {"-"}, {"Exit"}};
  struct Case {
    std::optional<size_t> pick, answer;
  };
  // Picks are indexes into the entries. Entry 1 is switched off, entry 2 is the separator and 4
  // lies past the end, so all three answer as if the menu had been dismissed.
  const Case cases[] = {
      {0, 0},
      {3, 3},
      {1, std::nullopt},
      {2, std::nullopt},
      {4, std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pick ? std::to_string(*c.pick) : "dismissed");
    SimNotificationArea area;
    area.menuChooser = [&](const std::vector<MenuEntry>& shown) {
      EXPECT_EQ(shown.size(), entries.size());
      return c.pick;
    };
    EXPECT_EQ(area.ShowPopupMenu(entries, {30, 40}), c.answer);
    // Both calls are made whatever the pick turns out to be, and the foreground call must come
    // first.
    ASSERT_EQ(area.Calls().size(), 2u);
    EXPECT_EQ(area.Calls()[0].call, ShellCall::SetForeground);
    EXPECT_EQ(area.Calls()[1].call, ShellCall::PopupMenu);
    ASSERT_TRUE(area.LastMenu());
    EXPECT_EQ(area.LastMenu()->entries[0].caption, "1. Display");
    EXPECT_EQ(area.LastMenu()->at, (ScreenPoint{30, 40}));
  }
}

TEST(SimNotificationAreaTest, WithoutAChooserEveryMenuIsDismissed) {
  SimNotificationArea area;
  EXPECT_EQ(area.ShowPopupMenu({{"Exit"}}, {}), std::nullopt);
}

}  // namespace
}  // namespace dimwell::sim
