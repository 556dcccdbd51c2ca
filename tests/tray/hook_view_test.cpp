/*
 * Checks how HookView judges a mouse event: pass it, swallow it and report a wheel turn, or pass
 * it and report that the pointer left the icon. The fixture gives the view an icon rectangle and
 * makes hook 1 the current one; a test then hands Decide a hook number, an event and a cursor
 * position. The view remembers between calls which hook is current, whether the leaving was told
 * and how many events it heard, so the order of calls within a test matters. The last test runs
 * Decide on a second thread while the rectangle is being replaced.
 */
#include "tray/hook_view.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace dimwell {
namespace {

using platform::MouseEvent;
using platform::ScreenPoint;
using platform::ScreenRect;
using Verdict = HookView::Verdict;

constexpr ScreenRect kIcon{100, 200, 116, 216};
constexpr ScreenPoint kOn{108, 208};
constexpr ScreenPoint kOff{50, 50};

MouseEvent Event(MouseEvent::Kind kind, ScreenPoint at, int notches = 0) {
  return {.kind = kind, .at = at, .notches = notches};
}

// Right and bottom are inclusive: 116 and 216 are on the icon, 117 and 217 are off it, so a
// rectangle from 100 to 116 covers 17 positions across.
TEST(OnIconTest, EveryEdgeIsInsideAndNoRectangleIsOff) {
  const struct {
    ScreenPoint at;
    bool on;
  } cases[] = {
      {{100, 200}, true}, {{116, 216}, true},  {{116, 200}, true},  {{100, 216}, true},
      {{99, 208}, false}, {{117, 208}, false}, {{108, 199}, false}, {{108, 217}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
    EXPECT_EQ(OnIcon(c.at, kIcon), c.on);
  }
  EXPECT_FALSE(OnIcon(kOn, std::nullopt));
}

struct HookViewTest : testing::Test {
  HookViewTest() {
    view.SetIcon(kIcon);
    view.Installed(1);
  }
  HookView view;
};

TEST_F(HookViewTest, TheWheelOverTheIconIsSwallowedAndEverythingElseThereIsPassed) {
  const struct {
    MouseEvent::Kind kind;
    int notches;
    Verdict verdict;
  } cases[] = {
      {MouseEvent::Kind::Wheel, 1, Verdict::SwallowAndReportWheel},
      {MouseEvent::Kind::Wheel, -3, Verdict::SwallowAndReportWheel},
      {MouseEvent::Kind::Wheel, 0, Verdict::SwallowAndReportWheel},
      {MouseEvent::Kind::Move, 0, Verdict::Pass},
      {MouseEvent::Kind::Other, 0, Verdict::Pass},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(view.Decide(1, Event(c.kind, kOn, c.notches), kOn), c.verdict);
  }
  // Passed events count as heard too, not just the swallowed ones: five cases, five events.
  EXPECT_EQ(view.EventsHeard(), 5u);
}

TEST_F(HookViewTest, ThePointerLeavingIsReportedOncePerHook) {
  EXPECT_EQ(view.Decide(1, Event(MouseEvent::Kind::Move, kOff), kOff), Verdict::PassAndReportLeft);
  EXPECT_EQ(view.Decide(1, Event(MouseEvent::Kind::Wheel, kOff, 1), kOff), Verdict::Pass)
      << "a wheel off the icon is the window's, and the leaving was told already";
  EXPECT_EQ(view.Decide(1, Event(MouseEvent::Kind::Wheel, kOn, 1), kOn),
            Verdict::SwallowAndReportWheel)
      << "back over the icon before the GUI thread removed the hook";
  // Installing another hook makes the leaving reportable again, even though hook 1 has already
  // told it.
  view.Installed(2);
  EXPECT_EQ(view.Decide(2, Event(MouseEvent::Kind::Move, kOff), kOff), Verdict::PassAndReportLeft);
}

// In both calls the event's own position contradicts the cursor argument, and the verdict follows
// the cursor.
TEST_F(HookViewTest, TheCursorDecidesNotTheEventsOwnPosition) {
  EXPECT_EQ(view.Decide(1, Event(MouseEvent::Kind::Wheel, kOff, 1), kOn),
            Verdict::SwallowAndReportWheel);
  EXPECT_EQ(view.Decide(1, Event(MouseEvent::Kind::Wheel, kOn, 1), kOff),
            Verdict::PassAndReportLeft);
}

TEST_F(HookViewTest, AnIconTheShellCannotLocateIsOffAndANewRectangleCountsAtOnce) {
  view.SetIcon(std::nullopt);
  EXPECT_EQ(view.Decide(1, Event(MouseEvent::Kind::Wheel, kOn, 1), kOn),
            Verdict::PassAndReportLeft);
  view.Installed(2);
  view.SetIcon(ScreenRect{0, 0, 16, 16});
  EXPECT_EQ(view.Decide(2, Event(MouseEvent::Kind::Wheel, {8, 8}, 1), {8, 8}),
            Verdict::SwallowAndReportWheel);
}

TEST_F(HookViewTest, AHookNoLongerCurrentPassesEverythingAndShowsNoLife) {
  view.Installed(2);
  EXPECT_EQ(view.Decide(1, Event(MouseEvent::Kind::Wheel, kOn, 1), kOn), Verdict::Pass);
  EXPECT_EQ(view.Decide(1, Event(MouseEvent::Kind::Move, kOff), kOff), Verdict::Pass);
  // The two events of the replaced hook 1 leave the count at 0; the first event of hook 2 then
  // makes it 1.
  EXPECT_EQ(view.EventsHeard(), 0u);
  EXPECT_EQ(view.Decide(2, Event(MouseEvent::Kind::Move, kOn), kOn), Verdict::Pass);
  EXPECT_EQ(view.EventsHeard(), 1u);

  view.Removed();
  EXPECT_EQ(view.Decide(2, Event(MouseEvent::Kind::Wheel, kOn, 1), kOn), Verdict::Pass);
  EXPECT_EQ(view.EventsHeard(), 1u);
}

// With real threads (also under ThreadSanitizer): the hook's thread never sees half of one
// rectangle and half of another while the GUI thread replaces it. Either rectangle leaves the
// middle point between them off the icon; a torn one would cover it.
TEST(HookViewThreadTest, TheHookThreadSeesEveryRectangleWhole) {
  // Left and top of kA with right and bottom of kB would give 0,0 to 110,110, which holds 50,50.
  constexpr ScreenRect kA{0, 0, 10, 10};
  constexpr ScreenRect kB{100, 100, 110, 110};
  constexpr ScreenPoint kBetween{50, 50};
  HookView view;
  view.SetIcon(kA);
  view.Installed(1);
  std::atomic<bool> done = false;
  // A plain int is enough: the hook thread alone writes it, and the test reads it after join,
  // which orders the two accesses.
  int overIcon = 0;
  std::thread hookThread([&] {
    while (!done) {
      if (view.Decide(1, Event(MouseEvent::Kind::Wheel, kBetween, 1), kBetween) ==
          Verdict::SwallowAndReportWheel) {
        ++overIcon;
      }
    }
  });
  for (int round = 0; round < 200000; ++round) {
    view.SetIcon(round % 2 == 0 ? kB : kA);
    view.Installed(1);
  }
  done = true;
  hookThread.join();
  EXPECT_EQ(overIcon, 0);
}

}  // namespace
}  // namespace dimwell
