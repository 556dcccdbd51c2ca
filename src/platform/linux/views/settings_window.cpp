/*
 * Shows the form as a Qt window and keeps its size and controls fitted to the screen's DPI and to
 * their texts. The form's visibility drives it: the first time it becomes visible, Make builds the
 * frame, then the views, then follows the window's screen. A change of screen or DPI runs Rescale,
 * and a change in a view's content runs Arrange; both end in FitChildren, which works from the
 * designed sizes each time. Closing goes the other way, from the frame to the form, and comes back
 * as a change of visibility.
 */
#include "platform/linux/views/settings_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSessionManager>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <utility>

#include "platform/linux/views/button_view.h"
#include "platform/linux/views/callback_guard.h"
#include "platform/linux/views/check_box_view.h"
#include "platform/linux/views/combo_box_view.h"
#include "platform/linux/views/doc_view.h"
#include "platform/linux/views/edit_view.h"
#include "platform/linux/views/fit_layout.h"
#include "platform/linux/views/group_box_view.h"
#include "platform/linux/views/label_view.h"
#include "platform/linux/views/log_view.h"
#include "platform/linux/views/tab_view.h"

namespace dimwell::linux_platform::views {

namespace {

// A fixed frame with the window menu, the minimise and the close button only, as on Windows.
// The least gap, at 96 DPI, after a label that sizes to its text.
constexpr int kLeastSpacing = 6;

constexpr Qt::WindowFlags kWindowFlags = Qt::Window | Qt::CustomizeWindowHint |
                                         Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                         Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;

}  // namespace

// The top-level widget. Closing it is the model's decision: the close event is handed to it and
// the widget itself never closes.
class SettingsWindow::Frame final : public QWidget {
 public:
  explicit Frame(std::function<void()> onClose)
      : QWidget(nullptr, kWindowFlags), onClose_(std::move(onClose)) {}

 protected:
  void closeEvent(QCloseEvent* event) override {
    // Ignored before the model is asked, so the widget stays whatever the callback does; if the
    // form hides, FollowVisibility hides the frame.
    event->ignore();
    GuardCallback("Window close", onClose_);
  }

 private:
  std::function<void()> onClose_;
};

// The primary screen's DPI is only a starting value: Make replaces it with that of the window's
// own screen.
SettingsWindow::SettingsWindow(SettingsForm& form)
    : form_(form), scale_(QGuiApplication::primaryScreen()->logicalDotsPerInch()) {
  QObject::connect(qApp, &QGuiApplication::commitDataRequest, &receiver_,
                   [this](QSessionManager& manager) {
                     // Starts as true, so the session is held up only when the query has answered
                     // false.
                     bool mayEnd = true;
                     GuardCallback("End-of-session query",
                                   [this, &mayEnd] { mayEnd = form_.window.QueryEndSession(); });
                     if (!mayEnd) manager.cancel();
                   });
  form_.window.SetOnVisibility([this](bool visible) { FollowVisibility(visible); });
  // The callback hears later changes only, so a form that is visible already gets its window here.
  FollowVisibility(form_.window.Visible());
}

// Defined here because the unique_ptr needs the complete Frame to delete it, and the header only
// declares that class.
SettingsWindow::~SettingsWindow() = default;

QWidget& SettingsWindow::Widget() {
  if (!Made()) Make();
  return *frame_;
}

void SettingsWindow::Make() {
  frame_ = std::make_unique<Frame>([this] { form_.window.Close(); });
  frame_->setWindowTitle(QString::fromStdString(form_.window.Caption()));
  CreateViews();
  // Reaches the views in views_ only; those on the tab pages belong to the TabView.
  for (const auto& view : views_)
    view->SetOnContentChange([this] { Arrange(); });
  // The native window exists from here on, so that its screen can be followed before it shows.
  frame_->winId();
  QObject::connect(frame_->windowHandle(), &QWindow::screenChanged, frame_.get(),
                   [this](QScreen* screen) {
                     GuardCallback("Screen change", [this, screen] { FollowScreen(screen); });
                   });
  // The signal reports later changes only, so the first screen is followed by hand. This also
  // gives the frame its fitted size, which PlaceCentred needs.
  FollowScreen(frame_->windowHandle()->screen());
  PlaceCentred();
}

void SettingsWindow::CreateViews() {
  SettingsForm& form = form_;
  // The keyboard visits the controls in the order of creation.
  QWidget* group = Add<GroupBoxView>(form.settingsGroup, frame_.get()).Widget();
  // The Qt parent given here must match the model's parent: FitChildren groups controls by the
  // model, while Qt places each widget relative to its parent widget.
  Add<CheckBoxView>(form.autostartBox, group);
  Add<CheckBoxView>(form.syncBox, group);
  Add<CheckBoxView>(form.trackBox, group);
  Add<CheckBoxView>(form.modelNamesBox, group);
  Add<CheckBoxView>(form.hideInactiveBox, group);
  Add<CheckBoxView>(form.invertWheelBox, group);
  Add<LabelView>(form.colorLabel, group);
  Add<EditView>(form.colorEdit, group);
  Add<ButtonView>(form.colorButton, group);
  Add<LabelView>(form.fontLabel, group);
  Add<ComboBoxView>(form.fontList, group);
  Add<LabelView>(form.stepLabel, group);
  Add<ComboBoxView>(form.stepList, group);
  Add<LabelView>(form.languageLabel, group);
  Add<ComboBoxView>(form.languageList, group);
  Add<LabelView>(form.promotionLabel, group);
  Add<LabelView>(form.measureLabel, group);

  auto tabs = std::make_unique<TabView>(form.infoTabs, frame_.get(), scale_);
  tabs->AddPage(form.docTab, std::make_unique<DocView>(form.docViewer, tabs->Widget(), scale_));
  tabs->AddPage(form.serviceTab,
                std::make_unique<LogView>(form.serviceLog, tabs->Widget(), scale_));
  views_.push_back(std::move(tabs));
}

void SettingsWindow::PlaceCentred() {
  QRect place = frame_->frameGeometry();
  place.moveCenter(QGuiApplication::primaryScreen()->availableGeometry().center());
  frame_->move(place.topLeft());
}

void SettingsWindow::FollowScreen(QScreen* screen) {
  // Drops the previous screen's signal, so that only the DPI of the current screen rescales the
  // window. On the first call there is no connection yet and this does nothing.
  QObject::disconnect(dpiWatch_);
  dpiWatch_ = QObject::connect(
      screen, &QScreen::logicalDotsPerInchChanged, frame_.get(),
      [this](qreal dpi) { GuardCallback("DPI change", [this, dpi] { Rescale(dpi); }); });
  Rescale(screen->logicalDotsPerInch());
}

void SettingsWindow::Rescale(double dpi) {
  // Set first, since the sizes and the font below are computed from it; the font in turn comes
  // before Arrange, which measures the texts.
  scale_.SetDpi(dpi);
  frame_->setFixedSize(scale_.Scale(kFormClientWidth), scale_.Scale(kFormClientHeight));
  frame_->setFont(scale_.Font({kFormFontName, kFormFontHeight}));
  for (const auto& view : views_)
    view->Layout();
  Arrange();
}

void SettingsWindow::Arrange() {
  // Placing a control changes no model, but a view's mirroring may run while the window fits.
  if (arranging_) return;
  arranging_ = true;
  // Starting from the designed size, not the current one, lets the window shrink again when a text
  // gets shorter.
  frame_->setFixedSize(
      FitChildren(nullptr, QSize(scale_.Scale(kFormClientWidth), scale_.Scale(kFormClientHeight))));
  arranging_ = false;
}

QSize SettingsWindow::FitChildren(const ui::Control* container, QSize designSize) {
  std::vector<ControlView*> children;
  std::vector<FitItem> items;
  for (const auto& view : views_) {
    // isHidden tells whether the child itself was hidden, not whether its window is on screen, so
    // the fit also works before the first show. A label without text takes no room.
    if (view->Model().Parent() != container || view->FillsParent() || view->Widget()->isHidden())
      continue;
    const QRect design = view->DesignPlacement();
    QSize needed = view->Needed(design.size());
    const bool holdsControls = std::any_of(views_.begin(), views_.end(), [&](const auto& other) {
      return other->Model().Parent() == &view->Model();
    });
    // The inner controls are placed before their container. A group designed 300 by 200 whose
    // controls need 340 by 200 asks for 340 by 200 here, and the outer Fit then makes room for it.
    if (holdsControls) needed = needed.expandedTo(FitChildren(&view->Model(), design.size()));
    children.push_back(view.get());
    items.push_back({design, needed});
  }
  // The spacing is scaled like the design: 6 becomes 9 at 144 DPI. Fit keeps the order of the
  // items, so places[i] belongs to children[i].
  const FitResult fitted = Fit(items, designSize, scale_.Scale(kLeastSpacing));
  for (size_t i = 0; i < children.size(); ++i)
    children[i]->Place(fitted.places[i]);
  return fitted.size;
}

void SettingsWindow::FollowVisibility(bool visible) {
  if (!visible) {
    // A window not made yet has nothing to hide, and hiding must not be what makes it.
    if (Made()) frame_->hide();
    return;
  }
  if (!Made()) Make();
  // Shown from the tray menu while minimised, the window comes back to its place.
  if (frame_->isMinimized()) {
    frame_->showNormal();
  } else {
    frame_->show();
  }
  frame_->raise();
  frame_->activateWindow();
}

}  // namespace dimwell::linux_platform::views
