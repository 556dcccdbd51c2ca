// The settings window on the real form of the program, started on the simulated machine: every
// control has its widget where the form puts it, with the texts start-up gave it, and the window
// shows, hides and closes as the form decides.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QWindow>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "i18n/markup_reader.h"
#include "linux/views/qt_printers.h"
#include "platform/linux/views/settings_window.h"
#include "platform/sim/sim_demo_machine.h"
#include "support/program_fixture.h"
#include "windows/settings_registry_store.h"

namespace dimwell::linux_platform::views {
namespace {

using ::testing::HasSubstr;

// Starts the whole program on a simulated demo machine, lays a settings window over its controller
// and compares the Qt widgets with the form's own controls. Widgets are looked up by control name
// and are first made when Widget() is called or the settings are shown. Input travels from a
// widget's signal through the controller's handlers into the form's controls and back to the
// widgets. A second fixture repeats the layout checks in each language, as longer texts may push
// controls apart.
class SettingsWindowTest : public ::testing::Test {
 protected:
  // Start() has run by the time the window is built, so the form already holds its texts and
  // states.
  SettingsWindowTest() : controller(program.Start()), window(controller) {}

  template <typename Widget>
  Widget* Find(const ui::Control& control) {
    // findChild searches all levels, so controls inside the group box or the tabs are found too.
    // The name and the widget type must both match. A miss is recorded as a non-fatal failure and
    // returns null, so a caller should ASSERT on the result before using it.
    auto* widget = window.Widget().findChild<Widget*>(QString::fromStdString(control.Name()));
    EXPECT_NE(widget, nullptr) << control.Name();
    return widget;
  }
  // The control's place in the window's pixels, as the form gives it, at the screen's DPI.
  QRect Expected(const ui::Control& control,
                 double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInch()) const {
    // The bounds are taken relative to the window, not to the parent control, because Actual()
    // measures from the window's corner as well.
    return DpiScale(dpi).Scale(AbsoluteBounds(control));
  }
  QRect Actual(const QWidget* widget) {
    // geometry() would be relative to the parent, so a control in the group box would come out
    // short by the group's own offset; mapTo adds the parents' offsets.
    return {widget->mapTo(&window.Widget(), QPoint(0, 0)), widget->size()};
  }
  // The window fits its controls to the desktop's fonts: each is where the form puts it, or right
  // of it or below it when a text before it needed more room, and at least as large.
  void ExpectAtOrBeyondItsPlace(
      const QWidget* widget, const ui::Control& control,
      double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInch()) {
    // These are lower bounds only: a control pushed too far or over a neighbour still passes here.
    // SettingsWindowTextsTest checks for overlaps and for controls that leave their parent.
    const QRect actual = Actual(widget);
    const QRect expected = Expected(control, dpi);
    EXPECT_GE(actual.left(), expected.left()) << control.Name();
    EXPECT_GE(actual.top(), expected.top()) << control.Name();
    EXPECT_GE(actual.width(), expected.width()) << control.Name();
    EXPECT_GE(actual.height(), expected.height()) << control.Name();
  }
  // Counts an entry once however often the mark occurs in it. The log holds start-up's entries
  // too, so callers compare a count from before an action with one from after it.
  int ErrorLines() {
    int errors = 0;
    for (const std::string& entry : program.LogEntries())
      errors += entry.find("] ERROR!") != std::string::npos ? 1 : 0;
    return errors;
  }

  // The order of these members matters: the controller is what program.Start() returns and the
  // window refers to the controller. They are built in this order and destroyed in reverse, so the
  // window goes first.
  test::ProgramFixture program{sim::DemoMachine()};
  AppController& controller;
  SettingsWindow window;
};

TEST_F(SettingsWindowTest, EveryControlHasItsWidgetWithItsCaptionInItsPlace) {
  const std::vector<const ui::CheckBox*> checkBoxes{
      &controller.autostartBox,  &controller.syncBox,         &controller.trackBox,
      &controller.modelNamesBox, &controller.hideInactiveBox, &controller.invertWheelBox};
  for (const ui::CheckBox* model : checkBoxes) {
    const auto* box = Find<QCheckBox>(*model);
    ASSERT_NE(box, nullptr);
    // Without this, a caption that start-up never set would pass the next comparison, as two empty
    // texts are equal.
    EXPECT_FALSE(model->Caption().empty()) << model->Name();
    EXPECT_EQ(box->text().toStdString(), model->Caption());
    EXPECT_EQ(box->isChecked(), model->Checked());
    ExpectAtOrBeyondItsPlace(box, *model);
  }
  const std::vector<const ui::ComboBox*> combos{&controller.stepList, &controller.languageList,
                                                &controller.fontList};
  for (const ui::ComboBox* model : combos) {
    const auto* combo = Find<QComboBox>(*model);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), static_cast<int>(model->Items().size()));
    EXPECT_EQ(combo->currentText().toStdString(), model->Text());
    ExpectAtOrBeyondItsPlace(combo, *model);
  }
  const std::vector<const ui::Label*> labels{&controller.colorLabel, &controller.promotionLabel,
                                             &controller.stepLabel, &controller.languageLabel,
                                             &controller.fontLabel};
  for (const ui::Label* model : labels) {
    const auto* label = Find<QLabel>(*model);
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(model->Caption().empty()) << model->Name();
    EXPECT_EQ(label->text().toStdString(), model->Caption());
    ExpectAtOrBeyondItsPlace(label, *model);
  }
  // The measuring label never shows.
  ASSERT_NE(Find<QLabel>(controller.measureLabel), nullptr);
  // The window itself is not shown in this test, so isVisible() would be false for every widget
  // and prove nothing. isVisibleTo() tells whether the label would appear if the window did.
  EXPECT_FALSE(Find<QLabel>(controller.measureLabel)->isVisibleTo(&window.Widget()));

  const auto* group = Find<QGroupBox>(controller.settingsGroup);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->title().toStdString(), controller.settingsGroup.Caption());
  ExpectAtOrBeyondItsPlace(group, controller.settingsGroup);

  const auto* edit = Find<QLineEdit>(controller.colorEdit);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text().toStdString(), controller.colorEdit.Text());
  ExpectAtOrBeyondItsPlace(edit, controller.colorEdit);
  const auto* button = Find<QPushButton>(controller.colorButton);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text().toStdString(), controller.colorButton.Caption());
  ExpectAtOrBeyondItsPlace(button, controller.colorButton);

  const auto* tabs = Find<QTabWidget>(controller.infoTabs);
  ASSERT_NE(tabs, nullptr);
  ExpectAtOrBeyondItsPlace(tabs, controller.infoTabs);
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->tabText(0).toStdString(), controller.docTab.Caption());
  EXPECT_EQ(tabs->tabText(1).toStdString(), controller.serviceTab.Caption());
  const auto* doc = Find<QTextBrowser>(controller.docViewer);
  ASSERT_NE(doc, nullptr);
  // Ties the page to its caption: tab 0 must hold the document itself, not merely exist beside it.
  EXPECT_EQ(tabs->widget(0), doc);
  EXPECT_FALSE(doc->toPlainText().isEmpty());
  const auto* log = Find<QPlainTextEdit>(controller.serviceLog);
  ASSERT_NE(log, nullptr);
  EXPECT_EQ(tabs->widget(1), log);
  // The log view has one text block per line, so an entry with two line breaks counts as three. An
  // empty document still has one block while the sum would be 0, so this also needs at least one
  // entry.
  EXPECT_EQ(log->document()->blockCount(), [this] {
    int lines = 0;
    for (const std::string& entry : program.LogEntries())
      lines += 1 + static_cast<int>(std::count(entry.begin(), entry.end(), '\n'));
    return lines;
  }());

  EXPECT_EQ(window.Widget().windowTitle().toStdString(), controller.window.Caption());
  const DpiScale scale(QGuiApplication::primaryScreen()->logicalDotsPerInch());
  EXPECT_GE(window.Widget().width(), scale.Scale(kFormClientWidth));
  EXPECT_GE(window.Widget().height(), scale.Scale(kFormClientHeight));
}

TEST_F(SettingsWindowTest, MakesNoWidgetBeforeTheSettingsShowAndKeepsThemAfter) {
  EXPECT_FALSE(window.Made());
  // QApplication outlives the single tests, so a window left over from an earlier test would show
  // up here. Nothing before this point may call Widget() or Find(), which would make the widgets.
  EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
  EXPECT_TRUE(QGuiApplication::allWindows().isEmpty());

  controller.OnSettingsChosen();
  ASSERT_TRUE(window.Made());
  EXPECT_TRUE(window.Widget().isVisible());
  // Made late, the views show what the program set before.
  const auto* log = Find<QPlainTextEdit>(controller.serviceLog);
  ASSERT_NE(log, nullptr);
  EXPECT_FALSE(log->toPlainText().isEmpty());
  EXPECT_EQ(Find<QCheckBox>(controller.autostartBox)->text().toStdString(),
            controller.autostartBox.Caption());

  // Closing hides the window but keeps its widgets, so Widget() on the lines below still reaches
  // the existing ones.
  window.Widget().close();
  EXPECT_TRUE(window.Made());
  EXPECT_FALSE(window.Widget().isVisible());
}

TEST_F(SettingsWindowTest, FollowsTheDpiOfItsScreen) {
  constexpr double kDpi = 144;
  const DpiScale scale(kDpi);
  // The signal is emitted by hand, and the screen itself goes on reporting its old DPI. That is
  // why kDpi is passed to the checks below instead of leaving them their default.
  emit window.Widget().windowHandle()->screen()->logicalDotsPerInchChanged(kDpi);

  EXPECT_GE(window.Widget().width(), scale.Scale(kFormClientWidth));
  EXPECT_GE(window.Widget().height(), scale.Scale(kFormClientHeight));
  const auto* box = Find<QCheckBox>(controller.trackBox);
  ASSERT_NE(box, nullptr);
  ExpectAtOrBeyondItsPlace(box, controller.trackBox, kDpi);
  // The form's font height is a negative number, the Windows way of giving a character height;
  // QFont wants the positive pixel size.
  EXPECT_EQ(box->font().pixelSize(), scale.Scale(-kFormFontHeight));
  const auto* tabs = Find<QTabWidget>(controller.infoTabs);
  ASSERT_NE(tabs, nullptr);
  ExpectAtOrBeyondItsPlace(tabs, controller.infoTabs, kDpi);
}

// Every caption in full, in each language, in the fonts this machine has (Debian's DejaVu faces
// stand in for the form's Windows faces, and are wider): no text is cut, no control runs into
// another or over the frame of its group.
class SettingsWindowTextsTest : public ::testing::TestWithParam<const char*> {
 protected:
  SettingsWindowTextsTest() {
    // The language must be in the registry before Start(), which reads the settings. The window
    // needs the controller that Start() makes, so it is an optional filled last, and being
    // declared after the program it is destroyed first.
    program.sim.registry.SetText(kSettingsKey, "lang", GetParam());
    program.Start();
    window.emplace(*program.controller);
  }

  test::ProgramFixture program{sim::DemoMachine()};
  std::optional<SettingsWindow> window;
};

// A widget's text fits it: what its size hint asks, or for a word-wrapped label the height of its
// lines at its width.
void ExpectTextFits(const QWidget* widget) {
  const std::string name = widget->objectName().toStdString();
  if (const auto* label = qobject_cast<const QLabel*>(widget); label && label->wordWrap()) {
    // A wrapped label's size hint assumes a width of Qt's choosing; only the height at the width
    // it really has tells whether its last line is cut.
    EXPECT_LE(label->heightForWidth(label->width()), label->height()) << name;
  } else if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
    // Only the text itself is measured, not the style's padding, and it must be strictly narrower
    // than the button.
    EXPECT_LT(button->fontMetrics().horizontalAdvance(button->text()), button->width()) << name;
  } else if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
    EXPECT_LE(group->minimumSizeHint().width(), group->width()) << name;
  } else if (const auto* tabs = qobject_cast<const QTabWidget*>(widget)) {
    // The tab bar's size hint is every tab at its full caption.
    EXPECT_LE(tabs->tabBar()->sizeHint().width(), tabs->width()) << name;
  } else if (qobject_cast<const QLineEdit*>(widget) == nullptr) {
    // Check boxes, lists and unwrapped labels end here. A line edit is left out because its size
    // hint is for a fixed number of characters, whatever its text.
    EXPECT_LE(widget->sizeHint().width(), widget->width()) << name;
    EXPECT_LE(widget->sizeHint().height(), widget->height()) << name;
  }
}

TEST_P(SettingsWindowTextsTest, EveryCaptionFitsItsControlAndNoControlRunsIntoAnother) {
  QWidget& frame = window->Widget();
  const auto* group = frame.findChild<QGroupBox*>("settingsGroup");
  ASSERT_NE(group, nullptr);
  // The style works out the area left inside the frame and under the title, in the group's own
  // coordinates. The option must carry the title, or no room would be set aside for it.
  QStyleOptionGroupBox option;
  option.initFrom(group);
  option.text = group->title();
  option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
  const QRect groupInside = group->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                           QStyle::SC_GroupBoxContents, group);

  // children() yields direct children only, so the group's controls need a round of their own. The
  // const_cast merely gives both list entries the same type.
  for (const QWidget* parent : {&frame, static_cast<QWidget*>(const_cast<QGroupBox*>(group))}) {
    std::vector<const QWidget*> shown;
    for (const QObject* child : parent->children()) {
      const auto* widget = qobject_cast<const QWidget*>(child);
      // The window is never shown here, so isVisible() would skip everything; isHidden() is true
      // just for what was hidden on purpose, such as the measuring label. Separate windows have
      // screen coordinates and cannot be compared.
      if (widget == nullptr || widget->isHidden() || widget->isWindow()) continue;
      shown.push_back(widget);
      ExpectTextFits(widget);
      const QRect inside = parent == &frame ? frame.rect() : groupInside;
      EXPECT_TRUE(inside.contains(widget->geometry()))
          << widget->objectName().toStdString() << " "
          << ::testing::PrintToString(widget->geometry()) << " in "
          << ::testing::PrintToString(inside);
    }
    // Keeps the checks from passing on an empty list.
    EXPECT_GE(shown.size(), 2U);
    for (size_t i = 0; i < shown.size(); ++i) {
      // Starting at i + 1 takes each pair once and never a widget with itself: three widgets give
      // 0-1, 0-2 and 1-2. Widgets that merely touch do not intersect.
      for (size_t j = i + 1; j < shown.size(); ++j) {
        EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
            << shown[i]->objectName().toStdString() << " and "
            << shown[j]->objectName().toStdString();
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLanguage, SettingsWindowTextsTest,
                         ::testing::Values("Русский", "Українська", "English"));

TEST_F(SettingsWindowTest, ShowsFromTheTrayAndOnlyHidesWhenClosedWhileRunning) {
  EXPECT_FALSE(window.Widget().isVisible());
  controller.OnSettingsChosen();
  EXPECT_TRUE(window.Widget().isVisible());

  window.Widget().close();
  EXPECT_FALSE(window.Widget().isVisible());
  // The form's own state must follow a close that came from the widget's side.
  EXPECT_FALSE(controller.window.Visible());
  EXPECT_FALSE(program.application.Terminated());

  controller.OnSettingsChosen();
  EXPECT_TRUE(window.Widget().isVisible());
  controller.OnExitChosen();
  EXPECT_FALSE(window.Widget().isVisible());
  EXPECT_TRUE(program.application.Terminated());
}

TEST_F(SettingsWindowTest, TheUsersInputRunsTheProgramsHandlers) {
  controller.OnSettingsChosen();
  auto* language = Find<QComboBox>(controller.languageList);
  ASSERT_NE(language, nullptr);
  const int english = language->findText("English");
  ASSERT_GE(english, 0);
  // Qt emits activated for a user's choice, not when code sets the index, so the test emits it to
  // stand for a pick. The emission does not move the list's own index; the choice reaches the
  // program through the argument.
  emit language->activated(english);
  EXPECT_EQ(controller.languageList.Text(), "English");
  // The language handler set every text anew, and the widgets show them.
  EXPECT_EQ(Find<QCheckBox>(controller.syncBox)->text().toStdString(),
            controller.syncBox.Caption());
  EXPECT_EQ(Find<QTabWidget>(controller.infoTabs)->tabText(0).toStdString(),
            controller.docTab.Caption());
  // The control holds markup and the viewer plain text, so the markup is parsed and the start of
  // its first run compared.
  EXPECT_EQ(Find<QTextBrowser>(controller.docViewer)->toPlainText().toStdString().substr(0, 10),
            ParseMarkup(controller.docViewer.Document()).front().front().text.substr(0, 10));
}

TEST_F(SettingsWindowTest, AFailingHandlerLogsOneErrorAndTheWindowGoesOn) {
  controller.OnSettingsChosen();
  auto* sync = Find<QCheckBox>(controller.syncBox);
  ASSERT_NE(sync, nullptr);
  const bool before = controller.syncBox.Checked();
  const int errorsBefore = ErrorLines();

  // The fault hits the next registry call only, so it is armed right before the click; a registry
  // call in between would use it up.
  program.sim.registry.fault.ThrowOnNextCall("registry gone");
  sync->click();
  EXPECT_EQ(ErrorLines(), errorsBefore + 1);
  EXPECT_THAT(program.LogEntries().back(),
              HasSubstr("] ERROR!  Settings handler OnSyncToggled failed: registry gone"));
  // The failed handler does not undo the toggle: the form and the widget both keep the new state
  // and still agree.
  EXPECT_EQ(controller.syncBox.Checked(), !before);
  EXPECT_EQ(sync->isChecked(), !before);

  // The fault is spent, so this click adds no error and brings both back to the first state.
  sync->click();
  EXPECT_EQ(ErrorLines(), errorsBefore + 1);
  EXPECT_EQ(controller.syncBox.Checked(), before);
  EXPECT_EQ(sync->isChecked(), before);
  EXPECT_TRUE(window.Widget().isVisible());
}

}  // namespace
}  // namespace dimwell::linux_platform::views
