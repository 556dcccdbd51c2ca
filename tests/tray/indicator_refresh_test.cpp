#include "tray/indicator_refresh.h"

#include <gtest/gtest.h>

#include "platform/sim/sim_event_loop.h"
#include "platform/sim/sim_text.h"
#include "platform/sim/sim_tray.h"

namespace dimwell {
namespace {

using ShellCall = sim::SimNotificationArea::ShellCall;

// Glyphs twice as wide as normal: a digit is as wide as the font height.
constexpr const char* kWideFace = "Wide";

class RefreshIndicatorFontTest : public ::testing::Test {
 protected:
  RefreshIndicatorFontTest() {
    text.SetFaceWidthPercent(kWideFace, 200);
    // The drawing size differs, to show that RefreshIndicatorFont measures for the main window's
    // DPI.
    area.smallIconSize = {48, 48};
    area.smallIconSizeForWindowDpi = {16, 16};
    icon.Font().SetName("Trebuchet MS");
    icon.Font().SetHeight(-9);
    icon.SetIconVisible(true);
    area.ClearCalls();
  }

  sim::SimEventLoop loop;
  sim::SimNotificationArea area;
  sim::SimTextRasteriser text;
  TextTrayIcon icon{area, loop, text};
  AppState state;
};

// With the simulated metrics a digit is max(h / 2, 1) wide at 100 %, max(h, 1) in the wide face.
TEST_F(RefreshIndicatorFontTest, FindsTheLargestHeightsThatFitTheIconWidth) {
  struct Case {
    const char* name;
    platform::IconSize size;
    const char* face;
    int heightFor100, heightForTwoDigits;
  };
  const Case cases[] = {
      {"16 pixels", {16, 16}, "Tahoma", 11, 16},
      // "100" at 11 is exactly 15 wide; two digits at 16 would be 16.
      {"a text as wide as the icon fits", {15, 16}, "Tahoma", 11, 15},
      {"no height above the icon's", {32, 8}, "Tahoma", 8, 8},
      {"32 pixels", {32, 32}, "Arial", 21, 32},
      {"a wider face", {16, 16}, kWideFace, 5, 8},
      {"\"100\" fits nowhere but two digits do", {2, 16}, "Tahoma", 0, 3},
      {"nothing fits", {1, 16}, "Tahoma", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    area.smallIconSizeForWindowDpi = c.size;
    state.heightForThreeDigits = state.heightForTwoDigits = -1;
    RefreshIndicatorFont(icon, c.face, area, text, state);
    EXPECT_EQ(state.heightForThreeDigits, c.heightFor100);
    EXPECT_EQ(state.heightForTwoDigits, c.heightForTwoDigits);
  }
}

TEST_F(RefreshIndicatorFontTest, SetsTheFaceAndRedrawsOnceWithoutTouchingTheHeight) {
  RefreshIndicatorFont(icon, kWideFace, area, text, state);
  EXPECT_EQ(icon.Font().Name(), kWideFace);
  EXPECT_EQ(icon.Font().Height(), -9);
  EXPECT_EQ(area.CountCalls(ShellCall::ModifyIcon), 1u);
}

TEST_F(RefreshIndicatorFontTest, AnEmptyFaceNameKeepsTheFaceAndMeasuresInIt) {
  icon.Font().SetName(kWideFace);
  RefreshIndicatorFont(icon, "", area, text, state);
  EXPECT_EQ(icon.Font().Name(), kWideFace);
  EXPECT_EQ(state.heightForThreeDigits, 5);
  EXPECT_EQ(state.heightForTwoDigits, 8);
}

}  // namespace
}  // namespace dimwell
