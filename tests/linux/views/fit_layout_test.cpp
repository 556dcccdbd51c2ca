// Fitting a container's controls to what their texts need: the design where it fits, pushed
// neighbours and a larger container where it does not.
#include "platform/linux/views/fit_layout.h"

#include <gtest/gtest.h>

#include <vector>

#include "linux/views/qt_printers.h"

namespace dimwell::linux_platform::views {
namespace {

// A container of 300 x 200 with two rows: a check box across it (10,10 200x20) and, below it, a
// label (10,50, sized to its text) left of a list (150,50 100x20); a tall box (10,100 280x90) at
// the bottom.
const QSize kDesign(300, 200);
constexpr int kSpacing = 6;
std::vector<FitItem> Form(QSize box, QSize label, QSize list, QSize tall) {
  return {{QRect(10, 10, 200, 20), box},
          {QRect(10, 50, 0, 0), label},
          {QRect(150, 50, 100, 20), list},
          {QRect(10, 100, 280, 90), tall}};
}

TEST(FitLayoutTest, ContentThatFitsKeepsTheDesign) {
  const FitResult fitted =
      Fit(Form(QSize(150, 18), QSize(80, 15), QSize(90, 20), QSize(280, 60)), kDesign, kSpacing);
  EXPECT_EQ(fitted.size, kDesign);
  EXPECT_EQ(fitted.places, (std::vector<QRect>{QRect(10, 10, 200, 20), QRect(10, 50, 80, 15),
                                               QRect(150, 50, 100, 20), QRect(10, 100, 280, 90)}));
}

TEST(FitLayoutTest, AWiderTextPushesItsRowOnAndTheContainerKeepsItsMargin) {
  const FitResult fitted =
      Fit(Form(QSize(320, 20), QSize(200, 15), QSize(100, 20), QSize(280, 90)), kDesign, kSpacing);
  EXPECT_EQ(fitted.places[0], QRect(10, 10, 320, 20));
  // The label's text (10 to 210) runs into the list, which moves on to the least spacing after it.
  EXPECT_EQ(fitted.places[1], QRect(10, 50, 200, 15));
  EXPECT_EQ(fitted.places[2], QRect(210 + kSpacing, 50, 100, 20));
  // The container keeps its narrowest right margin (10) beyond the check box; the tall box reached
  // that margin in the design and reaches it again.
  EXPECT_EQ(fitted.size.width(), 10 + 320 + 10);
  EXPECT_EQ(fitted.places[3], QRect(10, 100, fitted.size.width() - 20, 90));
}

TEST(FitLayoutTest, AListThatGrowsPushesNothingOutOfItsRowAndATallerRowPushesTheRowsBelow) {
  const FitResult fitted =
      Fit(Form(QSize(200, 30), QSize(80, 15), QSize(130, 20), QSize(280, 120)), kDesign, kSpacing);
  // The check box is 10 taller: the rows below it move down by 10 with their gaps.
  EXPECT_EQ(fitted.places[0], QRect(10, 10, 200, 30));
  EXPECT_EQ(fitted.places[1].topLeft(), QPoint(10, 60));
  EXPECT_EQ(fitted.places[2], QRect(150, 60, 130, 20));
  EXPECT_EQ(fitted.places[3], QRect(10, 110, 280, 120));
  // The container keeps its bottom margin (10) under the tall box.
  EXPECT_EQ(fitted.size, QSize(300, 110 + 120 + 10));
}

TEST(FitLayoutTest, AControlRightOfAGrownOneMovesOnByItsGrowth) {
  // Two columns: a group (10,10 100x100) and a page (130,10 160x100), 20 apart.
  const std::vector<FitItem> items{{QRect(10, 10, 100, 100), QSize(150, 100)},
                                   {QRect(130, 10, 160, 100), QSize(160, 100)}};
  const FitResult fitted = Fit(items, kDesign, kSpacing);
  EXPECT_EQ(fitted.places[1], QRect(180, 10, 160, 100));
  EXPECT_EQ(fitted.size, QSize(350, 200));
}

}  // namespace
}  // namespace dimwell::linux_platform::views
