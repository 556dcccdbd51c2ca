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
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QWindow>
#include <algorithm>
#include <string>
#include <vector>

#include "i18n/markup_reader.h"
#include "linux/views/qt_printers.h"
#include "platform/linux/views/settings_window.h"
#include "platform/sim/sim_demo_machine.h"
#include "support/program_fixture.h"

namespace dimwell::linux_platform::views {
namespace {

using ::testing::HasSubstr;

class SettingsWindowTest : public ::testing::Test {
 protected:
  SettingsWindowTest() : controller(program.Start()), window(controller) {}

  template <typename Widget>
  Widget* Find(const ui::TControl& control) {
    auto* widget = window.Widget().findChild<Widget*>(QString::fromStdString(control.Name()));
    EXPECT_NE(widget, nullptr) << control.Name();
    return widget;
  }
  // The control's place in the window's pixels, as the form gives it, at the screen's DPI.
  QRect Expected(const ui::TControl& control) const {
    const DpiScale scale(QGuiApplication::primaryScreen()->logicalDotsPerInch());
    return scale.Scale(AbsoluteBounds(control));
  }
  QRect Actual(const QWidget* widget) {
    return {widget->mapTo(&window.Widget(), QPoint(0, 0)), widget->size()};
  }
  int ErrorLines() {
    int errors = 0;
    for (const std::string& entry : program.LogEntries())
      errors += entry.find("] ERROR!") != std::string::npos ? 1 : 0;
    return errors;
  }

  test::ProgramFixture program{sim::DemoMachine()};
  TController& controller;
  SettingsWindow window;
};

TEST_F(SettingsWindowTest, EveryControlHasItsWidgetWithItsCaptionInItsPlace) {
  const std::vector<const ui::TCheckBox*> checkBoxes{&controller.CheckBox1, &controller.CheckBox2,
                                                     &controller.CheckBox3, &controller.CheckBox4,
                                                     &controller.CheckBox5};
  for (const ui::TCheckBox* model : checkBoxes) {
    const auto* box = Find<QCheckBox>(*model);
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(model->Caption().empty()) << model->Name();
    EXPECT_EQ(box->text().toStdString(), model->Caption());
    EXPECT_EQ(box->isChecked(), model->Checked());
    EXPECT_EQ(Actual(box), Expected(*model)) << model->Name();
  }
  const std::vector<const ui::TComboBox*> combos{&controller.ComboBox1, &controller.ComboBox2,
                                                 &controller.ComboBox3};
  for (const ui::TComboBox* model : combos) {
    const auto* combo = Find<QComboBox>(*model);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), static_cast<int>(model->Items().size()));
    EXPECT_EQ(combo->currentText().toStdString(), model->Text());
    EXPECT_EQ(Actual(combo), Expected(*model)) << model->Name();
  }
  const std::vector<const ui::TLabel*> labels{&controller.Label1, &controller.Label2,
                                              &controller.Label3, &controller.Label4,
                                              &controller.Label6};
  for (const ui::TLabel* model : labels) {
    const auto* label = Find<QLabel>(*model);
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(model->Caption().empty()) << model->Name();
    EXPECT_EQ(label->text().toStdString(), model->Caption());
    EXPECT_EQ(Actual(label).topLeft(), Expected(*model).topLeft()) << model->Name();
  }
  // The measuring label never shows.
  ASSERT_NE(Find<QLabel>(controller.Label5), nullptr);
  EXPECT_FALSE(Find<QLabel>(controller.Label5)->isVisibleTo(&window.Widget()));

  const auto* group = Find<QGroupBox>(controller.GroupBox1);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->title().toStdString(), controller.GroupBox1.Caption());
  EXPECT_EQ(Actual(group), Expected(controller.GroupBox1));

  const auto* edit = Find<QLineEdit>(controller.Edit1);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text().toStdString(), controller.Edit1.Text());
  EXPECT_EQ(Actual(edit), Expected(controller.Edit1));
  const auto* button = Find<QPushButton>(controller.Button1);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text().toStdString(), controller.Button1.Caption());
  EXPECT_EQ(Actual(button), Expected(controller.Button1));

  const auto* tabs = Find<QTabWidget>(controller.PageControl1);
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(Actual(tabs), Expected(controller.PageControl1));
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->tabText(0).toStdString(), controller.TabSheet1.Caption());
  EXPECT_EQ(tabs->tabText(1).toStdString(), controller.TabSheet2.Caption());
  const auto* doc = Find<QTextBrowser>(controller.HtmlViewer1);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(tabs->widget(0), doc);
  EXPECT_FALSE(doc->toPlainText().isEmpty());
  const auto* log = Find<QPlainTextEdit>(controller.Log);
  ASSERT_NE(log, nullptr);
  EXPECT_EQ(tabs->widget(1), log);
  EXPECT_EQ(log->document()->blockCount(), [this] {
    int lines = 0;
    for (const std::string& entry : program.LogEntries())
      lines += 1 + static_cast<int>(std::count(entry.begin(), entry.end(), '\n'));
    return lines;
  }());

  EXPECT_EQ(window.Widget().windowTitle().toStdString(), controller.Form.Caption());
  const DpiScale scale(QGuiApplication::primaryScreen()->logicalDotsPerInch());
  EXPECT_EQ(window.Widget().size(),
            QSize(scale.Scale(kFormClientWidth), scale.Scale(kFormClientHeight)));
}

TEST_F(SettingsWindowTest, MakesNoWidgetBeforeTheSettingsShowAndKeepsThemAfter) {
  EXPECT_FALSE(window.Made());
  EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
  EXPECT_TRUE(QGuiApplication::allWindows().isEmpty());

  controller.Settinger();
  ASSERT_TRUE(window.Made());
  EXPECT_TRUE(window.Widget().isVisible());
  // Made late, the views show what the program set before.
  const auto* log = Find<QPlainTextEdit>(controller.Log);
  ASSERT_NE(log, nullptr);
  EXPECT_FALSE(log->toPlainText().isEmpty());
  EXPECT_EQ(Find<QCheckBox>(controller.CheckBox1)->text().toStdString(),
            controller.CheckBox1.Caption());

  window.Widget().close();
  EXPECT_TRUE(window.Made());
  EXPECT_FALSE(window.Widget().isVisible());
}

TEST_F(SettingsWindowTest, FollowsTheDpiOfItsScreen) {
  constexpr double kDpi = 144;
  const DpiScale scale(kDpi);
  emit window.Widget().windowHandle()->screen()->logicalDotsPerInchChanged(kDpi);

  EXPECT_EQ(window.Widget().size(),
            QSize(scale.Scale(kFormClientWidth), scale.Scale(kFormClientHeight)));
  const auto* box = Find<QCheckBox>(controller.CheckBox3);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(Actual(box), scale.Scale(AbsoluteBounds(controller.CheckBox3)));
  EXPECT_EQ(box->font().pixelSize(), scale.Scale(-kFormFontHeight));
  const auto* tabs = Find<QTabWidget>(controller.PageControl1);
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(Actual(tabs), scale.Scale(AbsoluteBounds(controller.PageControl1)));
}

TEST_F(SettingsWindowTest, ShowsFromTheTrayAndOnlyHidesWhenClosedWhileRunning) {
  EXPECT_FALSE(window.Widget().isVisible());
  controller.Settinger();
  EXPECT_TRUE(window.Widget().isVisible());

  window.Widget().close();
  EXPECT_FALSE(window.Widget().isVisible());
  EXPECT_FALSE(controller.Form.Visible());
  EXPECT_FALSE(program.application.Terminated());

  controller.Settinger();
  EXPECT_TRUE(window.Widget().isVisible());
  controller.Exiter();
  EXPECT_FALSE(window.Widget().isVisible());
  EXPECT_TRUE(program.application.Terminated());
}

TEST_F(SettingsWindowTest, TheUsersInputRunsTheProgramsHandlers) {
  controller.Settinger();
  auto* language = Find<QComboBox>(controller.ComboBox2);
  ASSERT_NE(language, nullptr);
  const int english = language->findText("English");
  ASSERT_GE(english, 0);
  emit language->activated(english);
  EXPECT_EQ(controller.ComboBox2.Text(), "English");
  // The language handler set every text anew, and the widgets show them.
  EXPECT_EQ(Find<QCheckBox>(controller.CheckBox2)->text().toStdString(),
            controller.CheckBox2.Caption());
  EXPECT_EQ(Find<QTabWidget>(controller.PageControl1)->tabText(0).toStdString(),
            controller.TabSheet1.Caption());
  EXPECT_EQ(Find<QTextBrowser>(controller.HtmlViewer1)->toPlainText().toStdString().substr(0, 10),
            ParseMarkup(controller.HtmlViewer1.Document()).front().front().text.substr(0, 10));
}

TEST_F(SettingsWindowTest, AFailingHandlerLogsOneErrorAndTheWindowGoesOn) {
  controller.Settinger();
  auto* sync = Find<QCheckBox>(controller.CheckBox2);
  ASSERT_NE(sync, nullptr);
  const bool before = controller.CheckBox2.Checked();
  const int errorsBefore = ErrorLines();

  program.sim.registry.fault.ThrowOnNextCall("registry gone");
  sync->click();
  EXPECT_EQ(ErrorLines(), errorsBefore + 1);
  EXPECT_THAT(program.LogEntries().back(),
              HasSubstr("] ERROR!  Settings handler CheckBox2Click failed: registry gone"));
  EXPECT_EQ(controller.CheckBox2.Checked(), !before);
  EXPECT_EQ(sync->isChecked(), !before);

  sync->click();
  EXPECT_EQ(ErrorLines(), errorsBefore + 1);
  EXPECT_EQ(controller.CheckBox2.Checked(), before);
  EXPECT_EQ(sync->isChecked(), before);
  EXPECT_TRUE(window.Widget().isVisible());
}

}  // namespace
}  // namespace dimwell::linux_platform::views
