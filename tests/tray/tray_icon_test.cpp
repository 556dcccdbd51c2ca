/*
 * Drives TrayIcon with a simulated notification area, pointer and event loop, and checks both what
 * it asks of the shell and what it reports through its callbacks. A test calls a setter or moves
 * the pointer, lets the simulated clock advance, then reads the shell calls, the recorded
 * callbacks and the pending timers. The clock matters because leaving the icon is noticed by a
 * timed check, not at the moment the pointer goes.
 */
#include "tray/tray_icon.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/sim/sim_event_loop.h"
#include "platform/sim/sim_tray.h"

namespace dimwell {
namespace {

using platform::MouseButton;
using platform::ScreenPoint;
using ShellCall = sim::SimNotificationArea::ShellCall;

constexpr platform::ScreenRect kRect = sim::SimNotificationArea::kDefaultIconRect;
constexpr ScreenPoint kOnIcon{kRect.left + 3, kRect.top + 3};
constexpr ScreenPoint kElsewhereOnIcon{kRect.left + 9, kRect.top + 5};
constexpr ScreenPoint kOffIcon{400, 300};

// Pictures made from different numbers differ in the top left pixel alone, which is enough for an
// equality check to tell which one the shell holds.
ArgbImage Picture(uint32_t pixel) {
  ArgbImage image(16, 16);
  image.At(0, 0) = pixel;
  return image;
}

class TrayIconTest : public ::testing::Test {
 protected:
  // A test body starts with Picture(1) already shown. The calls are cleared last to keep that
  // first add out of what a test counts.
  TrayIconTest() {
    icon.SetOnMouseEnter([this] { ++enters; });
    icon.SetOnMouseUp([this](MouseButton button, ScreenPoint at) { ups.emplace_back(button, at); });
    icon.SetIcon(Picture(1));
    icon.SetIconVisible(true);
    area.ClearCalls();
  }

  void MoveTo(ScreenPoint at) { pointer.MoveTo(at.x, at.y); }

  // Declaration order matters: pointer and icon are built from the members above them, and
  // destruction in reverse order lets the icon leave the area while area and loop still exist.
  sim::SimEventLoop loop;
  sim::SimNotificationArea area;
  sim::SimMouseHook hook;
  sim::SimPointer pointer{area, hook, loop};
  TrayIcon icon{area, loop};
  int enters = 0;
  std::vector<std::pair<MouseButton, ScreenPoint>> ups;
};

TEST(TrayIconPresenceTest, IconVisibleAddsAndRemovesTheIconWithItsCurrentPicture) {
  sim::SimEventLoop loop;
  sim::SimNotificationArea area;
  {
    TrayIcon icon(area, loop);
    icon.SetIcon(Picture(1));  // hidden: nothing to update
    EXPECT_TRUE(area.Calls().empty());
    icon.SetIconVisible(true);
    icon.SetIconVisible(true);
    EXPECT_EQ(area.CountCalls(ShellCall::AddIcon), 1u);
    EXPECT_EQ(area.IconImage(), Picture(1));
    icon.SetIcon(Picture(2));
    EXPECT_EQ(area.IconImage(), Picture(2));
    EXPECT_EQ(area.CountCalls(ShellCall::ModifyIcon), 1u);
    icon.SetIconVisible(false);
    EXPECT_FALSE(area.IconShown());
    // While hidden, the picture is only remembered: the modify count stays at 1, and the add that
    // follows brings Picture(3).
    icon.SetIcon(Picture(3));
    EXPECT_EQ(area.CountCalls(ShellCall::ModifyIcon), 1u);
    icon.SetIconVisible(true);
    EXPECT_EQ(area.IconImage(), Picture(3));
    EXPECT_EQ(area.Listener(), &icon);
  }
  // Destroying the component takes the icon away and stops listening.
  EXPECT_FALSE(area.IconShown());
  EXPECT_EQ(area.Listener(), nullptr);
}

TEST_F(TrayIconTest, ARecreatedTaskbarGetsTheIconBackOnlyWhileItIsVisible) {
  icon.SetIcon(Picture(7));
  icon.SetEnabled(false);  // mutes the mouse, not the shell
  area.TaskbarCreated();
  EXPECT_TRUE(area.IconShown());
  EXPECT_EQ(area.IconImage(), Picture(7));

  icon.SetIconVisible(false);
  area.TaskbarCreated();
  EXPECT_FALSE(area.IconShown());
}

TEST_F(TrayIconTest, AnAddTheShellRefusedIsMadeWhenTheTaskbarAppears) {
  icon.SetIconVisible(false);
  area.shellRunning = false;
  // The wish to be visible is kept although the shell refuses the add, so TaskbarCreated has
  // something to act on.
  icon.SetIconVisible(true);
  EXPECT_FALSE(area.IconShown());
  EXPECT_TRUE(icon.IconVisible());
  area.shellRunning = true;
  area.TaskbarCreated();
  EXPECT_EQ(area.IconImage(), Picture(1));
}

TEST_F(TrayIconTest, MouseEnterFiresOnceWhileThePointerStaysOnTheIcon) {
  MoveTo(kOnIcon);
  EXPECT_EQ(enters, 1);
  loop.Advance(1000);
  MoveTo(kElsewhereOnIcon);
  loop.Advance(1000);
  EXPECT_EQ(enters, 1);
  // Still watching for the pointer to leave.
  EXPECT_EQ(loop.PendingTimers(), 1u);
}

TEST_F(TrayIconTest, MouseEnterFiresAgainAfterThePointerLeftAndTheCheckStops) {
  MoveTo(kOnIcon);
  MoveTo(kOffIcon);
  loop.Advance(kLeaveCheckIntervalMs);
  EXPECT_EQ(loop.PendingTimers(), 0u);
  MoveTo(kOnIcon);
  EXPECT_EQ(enters, 2);
}

TEST(TrayIconLeaveTest, LeavingIsNoticedAtTheNextCheckOnly) {
  struct Case {
    uint64_t awayMs;
    int enters;
  };
  // One millisecond short of the interval no check has run, so the return belongs to the same
  // visit and enters stays 1. At the full interval the check finds the pointer off the icon, and
  // the return is enter number 2.
  const Case cases[] = {{kLeaveCheckIntervalMs - 1, 1}, {kLeaveCheckIntervalMs, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.awayMs);
    sim::SimEventLoop loop;
    sim::SimNotificationArea area;
    sim::SimMouseHook hook;
    sim::SimPointer pointer(area, hook, loop);
    TrayIcon icon(area, loop);
    icon.SetIconVisible(true);
    int enters = 0;
    icon.SetOnMouseEnter([&enters] { ++enters; });
    pointer.MoveTo(kOnIcon.x, kOnIcon.y);
    pointer.MoveTo(kOffIcon.x, kOffIcon.y);
    loop.Advance(c.awayMs);
    pointer.MoveTo(kElsewhereOnIcon.x, kElsewhereOnIcon.y);
    loop.Advance(100);
    EXPECT_EQ(enters, c.enters);
  }
}

TEST_F(TrayIconTest, APointerMovedWithoutAReportCountsAsGone) {
  MoveTo(kOnIcon);
  // The cursor is still within the icon, but no mouse message announced this position, so the next
  // check takes the pointer for gone and the reported move after it is a second enter.
  area.SetCursorPos(kElsewhereOnIcon);
  loop.Advance(kLeaveCheckIntervalMs);
  MoveTo(kElsewhereOnIcon);
  EXPECT_EQ(enters, 2);
}

TEST_F(TrayIconTest, HidingTheIconEndsTheCheck) {
  MoveTo(kOnIcon);
  icon.SetIconVisible(false);
  EXPECT_EQ(loop.PendingTimers(), 0u);
  icon.SetIconVisible(true);
  MoveTo(kOnIcon);
  EXPECT_EQ(enters, 2);
}

TEST_F(TrayIconTest, MouseUpReportsTheButtonAndThePointerPosition) {
  MoveTo(kOnIcon);
  pointer.ButtonUp(MouseButton::Right);
  pointer.ButtonUp(MouseButton::Left);
  MoveTo(kOffIcon);
  pointer.ButtonUp(MouseButton::Left);
  const std::vector<std::pair<MouseButton, ScreenPoint>> expected = {{MouseButton::Right, kOnIcon},
                                                                     {MouseButton::Left, kOnIcon}};
  EXPECT_EQ(ups, expected);
}

TEST_F(TrayIconTest, WhileDisabledEveryMouseNotificationIsIgnored) {
  icon.SetEnabled(false);
  MoveTo(kOnIcon);
  pointer.ButtonUp(MouseButton::Left);
  EXPECT_EQ(enters, 0);
  EXPECT_TRUE(ups.empty());
  EXPECT_EQ(loop.PendingTimers(), 0u);

  icon.SetEnabled(true);
  MoveTo(kOnIcon);
  pointer.ButtonUp(MouseButton::Left);
  EXPECT_EQ(enters, 1);
  EXPECT_EQ(ups.size(), 1u);
}

TEST(BitmapToIconTest, MakesASquareOfTheGivenSideCuttingOrPadding) {
  ArgbImage wide(4, 2);
  // The 4 by 2 picture keeps its two rows and gains two rows of zero pixels below them to fill a
  // square of side 4.
  wide.At(3, 1) = 0xFF0000FF;
  const ArgbImage padded = TrayIcon::BitmapToIcon(wide, 4);
  EXPECT_EQ(padded.width, 4);
  EXPECT_EQ(padded.height, 4);
  EXPECT_EQ(padded.At(3, 1), 0xFF0000FFu);
  EXPECT_EQ(padded.At(3, 3), 0u);

  ArgbImage tall(2, 5);
  // Only the top two of the five rows survive. Pixels are stored row by row, so (1, 1) lands at
  // index 1 * 2 + 1 = 3, while (1, 4) is cut off.
  tall.At(1, 1) = 0x80FFFFFF;
  tall.At(1, 4) = 0xFF000000;
  const ArgbImage cut = TrayIcon::BitmapToIcon(tall, 2);
  EXPECT_EQ(cut.pixels, (std::vector<uint32_t>{0, 0, 0, 0x80FFFFFF}));
}

}  // namespace
}  // namespace dimwell
