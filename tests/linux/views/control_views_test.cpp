// Each view against its model alone: the model's state reaches the widget, the user's input
// reaches the model, and the model's event rules hold with the widget in between (no handler runs
// twice because a widget echoed a change back, none runs for a change the program made where the
// model says it must not).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <memory>
#include <stdexcept>

#include "core/error_policy.h"
#include "linux/views/qt_printers.h"
#include "platform/linux/views/button_view.h"
#include "platform/linux/views/check_box_view.h"
#include "platform/linux/views/combo_box_view.h"
#include "platform/linux/views/doc_view.h"
#include "platform/linux/views/edit_view.h"
#include "platform/linux/views/group_box_view.h"
#include "platform/linux/views/label_view.h"
#include "platform/linux/views/log_view.h"
#include "platform/linux/views/tab_view.h"
#include "platform/sim/sim_system.h"

namespace dimwell::linux_platform::views {
namespace {

using ::testing::HasSubstr;

// A window for the views under test, at a DPI of the test's choice, and the program's log as the
// last-resort guard reports to it.
class ViewTest : public ::testing::Test {
 protected:
  // The DPI is fixed when the fixture is built because the views take the scale in their
  // constructors; HighDpiViewTest passes its own value.
  explicit ViewTest(double dpi = kDesignDpi) : scale(dpi) { window.resize(800, 600); }

  template <typename Widget>
  Widget* WidgetOf(const ControlView& view) {
    // qobject_cast gives null for a widget of another class. EXPECT is used because the ASSERT
    // macros need a function that returns void.
    auto* widget = qobject_cast<Widget*>(view.Widget());
    EXPECT_NE(widget, nullptr);
    return widget;
  }
  int ErrorLines() const {
    int errors = 0;
    // The bracket that closes the time stamp is part of the pattern, so a message that merely
    // mentions ERROR! is not counted.
    for (const std::string& entry : log.Entries())
      errors += entry.find("] ERROR!") != std::string::npos ? 1 : 0;
    return errors;
  }

  sim::SimSystemInfo system;
  ServiceLog log{system};
  // Built on the log, so it has to stay declared after it.
  LastResortLog lastResort{log};
  DpiScale scale;
  // Views that derived fixtures or test bodies create under this window are destroyed before it.
  QWidget window;
};

// ---- check box

class CheckBoxViewTest : public ViewTest {
 protected:
  CheckBoxViewTest() {
    // The members exist by now, so nothing that happened while the view was built is counted as a
    // click.
    model.SetOnClick([this] { ++clicks; });
    window.show();
  }
  // On the box itself: the caption is empty, and a click beside it is no click.
  void Click() { QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, kOnTheBox); }

  // In the widget's own coordinates: near the left edge, and at half of its height of 17.
  static constexpr QPoint kOnTheBox{5, 8};

  ui::CheckBox model{"autostartBox", {10, 10, 200, 17}};
  // The view needs the model, and the next line needs the view, so these three keep their order.
  CheckBoxView view{model, &window, scale};
  QCheckBox* box = WidgetOf<QCheckBox>(view);
  int clicks = 0;
};

TEST_F(CheckBoxViewTest, FollowsCaptionAndStateSetByTheProgramFiringTheClickOnce) {
  model.SetCaption("Synchronise");
  EXPECT_EQ(box->text(), "Synchronise");
  EXPECT_EQ(box->objectName(), "autostartBox");

  // Setting the state from the program fires the click handler as well. The widget's echo of the
  // change must not fire it again, hence one click and not two.
  model.SetChecked(true);
  EXPECT_TRUE(box->isChecked());
  EXPECT_EQ(clicks, 1);
  model.SetChecked(true);  // no change, no click
  EXPECT_EQ(clicks, 1);
  model.SetChecked(false);
  EXPECT_FALSE(box->isChecked());
  EXPECT_EQ(clicks, 2);
}

TEST_F(CheckBoxViewTest, AUserClickTogglesTheModelAndFiresTheClickOnce) {
  Click();
  EXPECT_TRUE(model.Checked());
  EXPECT_TRUE(box->isChecked());
  EXPECT_EQ(clicks, 1);

  // The key goes to the focused box, and the space bar toggles it back, which shows that the
  // keyboard takes the same way as the mouse.
  box->setFocus();
  QTest::keyClick(box, Qt::Key_Space);
  EXPECT_FALSE(model.Checked());
  EXPECT_FALSE(box->isChecked());
  EXPECT_EQ(clicks, 2);
}

TEST_F(CheckBoxViewTest, TheModelDecidesTheCheckMarkWhenItsHandlerUndoesTheClick) {
  // Qt has already set its check mark when this handler runs. The inner SetChecked is a change and
  // fires the handler once more; that second call finds the box unchecked, changes nothing and
  // ends the nesting.
  model.SetOnClick([this] { model.SetChecked(false); });
  Click();
  EXPECT_FALSE(model.Checked());
  EXPECT_FALSE(box->isChecked());
}

TEST_F(CheckBoxViewTest, AThrowingHandlerLogsOneErrorAndTheBoxGoesOn) {
  model.SetOnClick([] { throw std::runtime_error("disk full"); });
  Click();
  // Fatal, because back() on the next line needs an entry.
  ASSERT_EQ(ErrorLines(), 1);
  EXPECT_THAT(log.Entries().back(), HasSubstr("] ERROR!  autostartBox click failed: disk full"));
  // The failed handler does not take the click back: model and widget had changed before it threw.
  EXPECT_TRUE(box->isChecked());

  // A working handler replaces the throwing one. The next click has to uncheck the box and add no
  // further error line.
  model.SetOnClick([this] { ++clicks; });
  Click();
  EXPECT_FALSE(model.Checked());
  EXPECT_FALSE(box->isChecked());
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(ErrorLines(), 1);
}

// ---- button

TEST_F(ViewTest, AButtonShowsItsCaptionInItsOwnFontAndPassesClicksOn) {
  ui::Button model{"colorButton", {100, 157, 30, 25}};
  // A negative size is a height in pixels at 96 DPI, so -12 becomes a pixel size of 12 at this
  // scale.
  model.SetFont({"Font Awesome 5 Free Solid", -12});
  // UTF-8 for one character: EF 87 BB carries the bits 1111, 000111 and 111011, which make 0xF1FB,
  // the QChar expected below.
  model.SetCaption("\xEF\x87\xBB");
  int clicks = 0;
  model.SetOnClick([&clicks] { ++clicks; });
  ButtonView view{model, &window, scale};
  auto* button = WidgetOf<QPushButton>(view);
  window.show();

  EXPECT_EQ(button->text(), QString(QChar(0xF1FB)));
  // QFont::family returns the family that was asked for, so the check does not depend on the font
  // being installed.
  EXPECT_EQ(button->font().family(), "Font Awesome 5 Free Solid");
  EXPECT_EQ(button->font().pixelSize(), 12);
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(clicks, 1);

  // A font set after the view was built must reach the widget too.
  model.SetFont({"Tahoma", -15});
  EXPECT_EQ(button->font().family(), "Tahoma");
  EXPECT_EQ(button->font().pixelSize(), 15);
}

// ---- edit

class EditViewTest : public ViewTest {
 protected:
  EditViewTest() {
    // The initial text was set before this handler, so the count starts at zero.
    model.SetOnChange([this] { ++changes; });
    window.show();
  }

  ui::Edit model{"colorEdit", {15, 158, 78, 23}, nullptr, "FFFFFF"};
  EditView view{model, &window, scale};
  QLineEdit* edit = WidgetOf<QLineEdit>(view);
  int changes = 0;
};

TEST_F(EditViewTest, ShowsTheTextSetByTheProgramFiringTheChangeOnce) {
  EXPECT_EQ(edit->text(), "FFFFFF");
  // Unlike the combo box, the edit fires its change for text set by the program. The widget's echo
  // must not make it two.
  model.SetText("00FF00");
  EXPECT_EQ(edit->text(), "00FF00");
  EXPECT_EQ(changes, 1);
}

TEST_F(EditViewTest, EveryKeystrokeIsAChangeOfTheModel) {
  edit->setFocus();
  // With the cursor after the second character, "ab" lands between "FF" and "FFFF".
  edit->setCursorPosition(2);
  QTest::keyClicks(edit, "ab");
  EXPECT_EQ(model.Text(), "FFabFFFF");
  EXPECT_EQ(edit->text(), "FFabFFFF");
  EXPECT_EQ(changes, 2);
  // Removes the b just typed, and counts as the third change.
  QTest::keyClick(edit, Qt::Key_Backspace);
  EXPECT_EQ(model.Text(), "FFaFFFF");
  EXPECT_EQ(changes, 3);
}

TEST_F(EditViewTest, AHandlerThatRewritesTheTextIsShown) {
  // The handler replaces the text while the key's own change is still being handled. The widget
  // must end with the handler's text and not with the typed x.
  model.SetOnChange([this] { model.SetText("0000FF"); });
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_X);
  EXPECT_EQ(edit->text(), "0000FF");
}

// ---- combo box

class ComboBoxViewTest : public ViewTest {
 protected:
  ComboBoxViewTest() {
    model.SetOnChange([this] { ++changes; });
    window.show();
  }

  // The last argument selects index 1, "5%", where the keyboard test starts.
  ui::ComboBox model{"stepList", {15, 212, 115, 23}, nullptr, {"1%", "5%", "10%"}, 1};
  ComboBoxView view{model, &window, scale};
  QComboBox* combo = WidgetOf<QComboBox>(view);
  int changes = 0;
};

TEST_F(ComboBoxViewTest, ShowsTheEntriesAndTheProgramsSelectionWithoutFiringTheChange) {
  ASSERT_EQ(combo->count(), 3);
  EXPECT_EQ(combo->itemText(2), "10%");
  EXPECT_EQ(combo->currentIndex(), 1);

  // A selection made by the program is shown but fires no change, which is the opposite of the
  // check box and the edit.
  model.SetItemIndex(2);
  EXPECT_EQ(combo->currentIndex(), 2);
  // -1 means no entry selected, in the model as in QComboBox.
  model.SetItemIndex(-1);
  EXPECT_EQ(combo->currentIndex(), -1);
  EXPECT_EQ(changes, 0);
}

TEST_F(ComboBoxViewTest, TheUsersChoiceSelectsInTheModelAndFiresTheChangeOnce) {
  combo->setFocus();
  QTest::keyClick(combo, Qt::Key_Down);
  EXPECT_EQ(model.ItemIndex(), 2);
  EXPECT_EQ(model.Text(), "10%");
  EXPECT_EQ(changes, 1);
  QTest::keyClick(combo, Qt::Key_Up);
  EXPECT_EQ(model.ItemIndex(), 1);
  EXPECT_EQ(changes, 2);
}

TEST_F(ComboBoxViewTest, PickingTheSelectedEntryAgainChangesNothing) {
  // What the drop-down list reports when the user picks an entry in it.
  emit combo->activated(1);
  EXPECT_EQ(changes, 0);
  // Emitting the signal does not move the widget's own selection, which is why the model is
  // checked here and not the combo box.
  emit combo->activated(0);
  EXPECT_EQ(model.ItemIndex(), 0);
  EXPECT_EQ(changes, 1);
}

// ---- label

TEST_F(ViewTest, ALabelSizesToItsTextShowsItAsTextAndHidesWithoutOne) {
  // Width and height are zero: a label without word wrap takes its place from the model and its
  // size from its text.
  ui::Label model{"colorLabel", {15, 139, 0, 0}};
  LabelView view{model, &window, scale};
  auto* label = WidgetOf<QLabel>(view);
  window.show();
  // isVisibleTo leaves aside whether the window itself is shown, so it tells that the label was
  // hidden for its empty caption.
  EXPECT_FALSE(label->isVisibleTo(&window));

  // Tags and an ampersand would be read as rich text or as a shortcut mark if the view did not ask
  // for plain text.
  model.SetCaption("<b>Colour</b> & more");
  EXPECT_TRUE(label->isVisibleTo(&window));
  EXPECT_EQ(label->text(), "<b>Colour</b> & more");
  // Shown as written: the width of the whole text with its tags, on one line.
  EXPECT_EQ(label->size(), label->sizeHint());
  EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance("<b>Colour</b> & more"));
  EXPECT_EQ(label->pos(), QPoint(15, 139));

  model.SetCaption("");
  EXPECT_FALSE(label->isVisibleTo(&window));
}

TEST_F(ViewTest, AWordWrappedLabelKeepsTheModelsSize) {
  // The last argument turns on word wrap. The label then keeps 248 by 65 instead of growing to one
  // long line.
  ui::Label model{"promotionLabel", {15, 252, 248, 65}, nullptr, true};
  LabelView view{model, &window, scale};
  model.SetCaption("A long text that needs more than one line of the label to be shown in full.");
  auto* label = WidgetOf<QLabel>(view);
  EXPECT_EQ(label->geometry(), QRect(15, 252, 248, 65));
  EXPECT_TRUE(label->wordWrap());
}

// ---- group box and placement at another DPI

class HighDpiViewTest : public ViewTest {
 protected:
  static constexpr double kDpi = 144;
  // 144 / 96 gives the factor 1.5 used in the numbers below.
  HighDpiViewTest() : ViewTest(kDpi) {}
};

TEST_F(HighDpiViewTest, AControlInAGroupBoxSitsWhereTheWindowsProgramPutsIt) {
  ui::GroupBox groupModel{"settingsGroup", {15, 10, 280, 330}};
  // The position is relative to the group box, so in the window the box starts at 15 + 15 = 30 and
  // 10 + 27 = 37.
  ui::CheckBox boxModel{"autostartBox", {15, 27, 256, 17}, &groupModel};
  GroupBoxView group{groupModel, &window, scale};
  CheckBoxView box{boxModel, group.Widget(), scale};
  groupModel.SetCaption("Settings");

  EXPECT_EQ(WidgetOf<QGroupBox>(group)->title(), "Settings");
  // Edges are scaled in the window, not sizes. Left 30 becomes 45 and right 286 becomes 429, so
  // the width is 384. Top 37 gives 55.5, rounded to 56, and bottom 54 gives 81, so the height is
  // 25; scaling 17 by itself would give 25.5.
  EXPECT_EQ(box.Widget()->parentWidget(), group.Widget());
  // In the window's pixels: each edge at 96 DPI times 1.5, rounded.
  EXPECT_EQ(QRect(box.Widget()->mapTo(&window, QPoint(0, 0)), box.Widget()->size()),
            QRect(45, 56, 384, 25));
  // Left 22.5 rounds to 23 and right 442.5 to 443, which leaves 420; top 15 and bottom 510 leave
  // 495.
  EXPECT_EQ(group.Widget()->geometry(), QRect(23, 15, 420, 495));
  // Qt reports -1 when a font's size was not given in pixels, so the view has set no size of its
  // own yet.
  EXPECT_EQ(box.Widget()->font().pixelSize(), -1);  // inherits the window's font

  boxModel.SetFont({"Tahoma", -12});
  // 12 pixels at 96 DPI times 1.5.
  EXPECT_EQ(box.Widget()->font().pixelSize(), 18);
}

// ---- page control

class TabViewTest : public ViewTest {
 protected:
  ui::PageControl model{"infoTabs", {311, 15, 385, 325}};
  ui::TabSheet docSheet{"docTab", {}, &model};
  ui::TabSheet logSheet{"serviceTab", {}, &model};
  ui::HtmlViewer doc{"docViewer", {}, &docSheet};
  ui::Memo memo{"Log", {}, &logSheet};
  // Built by Create and not with the fixture, so that a test can change the models before any view
  // exists.
  std::unique_ptr<TabView> view;
  QTabWidget* tabs = nullptr;

  void Create() {
    docSheet.SetCaption("Documentation");
    logSheet.SetCaption("Service");
    view = std::make_unique<TabView>(model, &window, scale);
    // The tab view takes over the page's view. The order of these calls sets the tab indices:
    // documentation 0, service 1.
    view->AddPage(docSheet, std::make_unique<DocView>(doc, view->Widget(), scale));
    view->AddPage(logSheet, std::make_unique<LogView>(memo, view->Widget(), scale));
    tabs = WidgetOf<QTabWidget>(*view);
    window.show();
  }
};

TEST_F(TabViewTest, ThePagesShowTheirCaptionsAndTheirControls) {
  Create();
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->tabText(0), "Documentation");
  EXPECT_EQ(tabs->tabText(1), "Service");
  // The page is the control's own widget; no extra widget for the tab sheet stands between.
  EXPECT_EQ(tabs->widget(0)->objectName(), "docViewer");
  EXPECT_EQ(tabs->widget(1)->objectName(), "Log");
  EXPECT_EQ(tabs->geometry(), QRect(311, 15, 385, 325));

  logSheet.SetCaption("Log");
  EXPECT_EQ(tabs->tabText(1), "Log");
}

TEST_F(TabViewTest, AddingThePagesLeavesTheModelsActivePage) {
  // QTabWidget makes its first page current as soon as it is added. If the view passed that on,
  // the model's 1 would be overwritten with 0 during Create.
  model.SetActivePageIndex(1);
  Create();
  EXPECT_EQ(model.ActivePageIndex(), 1);
  EXPECT_EQ(tabs->currentIndex(), 1);
}

TEST_F(TabViewTest, TheActivePageFollowsTheProgramAndTheUser) {
  Create();
  model.SetActivePageIndex(1);
  EXPECT_EQ(tabs->currentIndex(), 1);

  QTabBar* bar = tabs->tabBar();
  // tabRect is in the tab bar's coordinates, so the click goes to the bar and not to the tab
  // widget.
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(0).center());
  EXPECT_EQ(model.ActivePageIndex(), 0);
  EXPECT_EQ(tabs->currentIndex(), 0);
}

// ---- documentation

TEST_F(HighDpiViewTest, TheDocumentationShowsTheReadDocumentInItsDefaultFont) {
  ui::HtmlViewer model{"docViewer", {0, 0, 300, 200}};
  DocView view{model, &window, scale};
  auto* browser = WidgetOf<QTextBrowser>(view);
  window.show();

  model.SetDefFont("DejaVu Sans", 9);
  // Covers bold text, named and numeric references (&#32; is a blank) and a line break, which
  // comes out as \n in the plain text.
  model.LoadFromString("<p><b>Wheel</b>: a &lt; b &amp;&amp; c<br>second&#32;line</p>");
  EXPECT_EQ(browser->toPlainText(), "Wheel: a < b && c\nsecond line");
  EXPECT_EQ(browser->font().family(), "DejaVu Sans");
  // 9 points are 12 pixels at 96 DPI, 18 at 144.
  EXPECT_EQ(browser->font().pixelSize(), 18);
  EXPECT_TRUE(browser->isReadOnly());

  // Loading replaces the earlier document instead of adding to it.
  model.LoadFromString("other");
  EXPECT_EQ(browser->toPlainText(), "other");
}

// ---- service log

TEST_F(ViewTest, TheLogAppendsEachEntryAndScrollsToTheNewest) {
  ui::Memo model{"Log", {0, 0, 300, 100}};
  LogView view{model, &window, scale};
  auto* text = WidgetOf<QPlainTextEdit>(view);

  model.Append("[12:00:00] first");
  // One entry may hold several lines. Each \r\n has to become a single line break, so these two
  // entries make four lines.
  model.Append("[12:00:01] Dump:\r\ndevices\r\n  panel");
  EXPECT_EQ(text->toPlainText(), "[12:00:00] first\n[12:00:01] Dump:\ndevices\n  panel");

  // Appending keeps what is there: no change of the text removes anything.
  int removed = 0;
  QObject::connect(
      text->document(), &QTextDocument::contentsChange,
      [&removed](int /*from*/, int charsRemoved, int /*added*/) { removed += charsRemoved; });
  window.show();
  // Enough lines to overflow a height of 100 pixels, so that there is something to scroll.
  for (int i = 0; i < 50; ++i)
    model.Append("[12:00:02] more");
  EXPECT_EQ(removed, 0);
  EXPECT_EQ(text->document()->blockCount(), 4 + 50);
  QScrollBar* bar = text->verticalScrollBar();
  // Without this check the next one would also pass for a log that does not scroll, with both
  // values at 0.
  EXPECT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), bar->maximum());
}

}  // namespace
}  // namespace dimwell::linux_platform::views
